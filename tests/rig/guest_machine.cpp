// SPDX-License-Identifier: MIT
#include "rig/guest_machine.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "support/child_process.hpp"
#include "support/file_text.hpp"

namespace rs422::rig {

namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks at something that gives no signal: the console log during boot and
// wait, and the monitor's socket until it accepts.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

using testing::fileText;

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so each one
// closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace

// An unset variable and an empty one both come back as an empty string, which is what the callers
// test for.
std::string rigFile(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

GuestMachine::GuestMachine(const std::filesystem::path& directory)
    : directory_(directory),
      consoleLog_(directory / "console.log"),
      monitorSocket_(directory / "qmp.sock"),
      pane_(directory) {}

GuestMachine::~GuestMachine() {
  // The console's bytes and QEMU's messages outlive the test where the caller keeps them.
  const std::string keep = rigFile("RS422_RIG_LOGS");
  if (!keep.empty()) {
    // There is no current test when the machine is destroyed outside a running one, so the files
    // then take the name "rig". The copies are made before QEMU is told to quit, and their errors
    // are dropped: a missing log must not disturb the end of a test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test == nullptr ? "rig" : test->name();
    std::error_code ignored;
    std::filesystem::create_directories(keep, ignored);
    std::filesystem::copy_file(consoleLog_, std::filesystem::path(keep) / (name + ".console.log"),
                               std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::copy_file(directory_ / "qemu.err",
                               std::filesystem::path(keep) / (name + ".qemu.err"),
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  if (monitor_ >= 0) {
    const std::string quit = "{\"execute\":\"quit\"}\n";
    (void)::write(monitor_, quit.data(), quit.size());
    ::close(monitor_);
  }
}

::testing::AssertionResult GuestMachine::boot(std::chrono::seconds limit) {
  const std::string kernel = rigFile("RS422_RIG_KERNEL");
  const std::string initramfs = rigFile("RS422_RIG_INITRAMFS");
  if (kernel.empty() || initramfs.empty()) {
    return ::testing::AssertionFailure()
           << "RS422_RIG_KERNEL and RS422_RIG_INITRAMFS name the guest (scripts/rig.sh sets them)";
  }
  if (e2e::runCommand({"sh", "-c", "command -v qemu-system-x86_64"}).status != 0) {
    return ::testing::AssertionFailure() << "qemu-system-x86_64 is not installed";
  }
  // TCG only: the guest hangs in early boot under KVM on these machines. No default
  // devices, so that ttyS0 and ttyS1 are the two ports below and ttyS2 and ttyS3 have no UART.
  const std::string command =
      "exec qemu-system-x86_64 -accel tcg -m 256 -nodefaults -display none -no-reboot"
      " -kernel " +
      shellQuoted(kernel) + " -initrd " + shellQuoted(initramfs) +
      " -append 'console=ttyS0 quiet loglevel=3 panic=-1'"
      " -chardev stdio,id=con,signal=off,logfile=" +
      shellQuoted(consoleLog_.string()) +
      " -serial chardev:con"
      " -chardev pty,id=s1 -serial chardev:s1"
      " -device qemu-xhci,id=xhci -chardev pty,id=u1 -device usb-serial,chardev=u1,id=ftdi"
      " -qmp unix:" +
      shellQuoted(monitorSocket_.string()) +
      ",server=on,wait=off"
      " 2>" +
      shellQuoted((directory_ / "qemu.err").string());
  const Clock::time_point started = Clock::now();
  // One deadline covers both the wait for the agent and the connection to the monitor, so a slow
  // boot leaves less time for the latter.
  const Clock::time_point deadline = started + limit;
  if (!pane_.start(command)) return ::testing::AssertionFailure() << "tmux did not start QEMU";
  while (console().find("@@agent-ready") == std::string::npos) {
    // The command uses exec, so the pane's process is QEMU itself and a dead pane means that QEMU
    // has ended. A kernel panic shows up here too: panic=-1 asks for a reboot at once, and
    // -no-reboot turns that into an exit.
    if (pane_.paneValue("#{pane_dead}") == "1" || Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "the guest did not boot within " << limit.count()
             << " s: " << fileText(directory_ / "qemu.err") << withoutCarriageReturns(console());
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // Taken before the terminal and the monitor are set up, so it measures only the time until the
  // agent's mark was seen.
  bootSeconds_ = std::chrono::duration<double>(Clock::now() - started).count();
  // QEMU leaves output processing on in the terminal of its stdio, so that a guest's line
  // feed would arrive as CR LF: the form moves the cursor down with a bare line feed.
  const std::string paneTerminal = pane_.paneValue("#{pane_tty}");
  if (e2e::runCommand({"stty", "-F", paneTerminal, "-onlcr"}).status != 0) {
    return ::testing::AssertionFailure() << "stty -onlcr failed on the pane's " << paneTerminal;
  }
  if (!connectMonitor(deadline)) {
    return ::testing::AssertionFailure() << "QEMU's QMP socket did not answer";
  }
  return ::testing::AssertionSuccess();
}

// Retries the connection until the deadline, then reads the greeting and negotiates capabilities,
// before which QMP accepts no other command. If a later step fails, the descriptor stays in
// monitor_ and the destructor closes it.
bool GuestMachine::connectMonitor(Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = monitorSocket_.string();
  // The path must fit with its terminating zero, so a length equal to the array's size is already
  // too long.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  while (Clock::now() < deadline) {
    monitor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (monitor_ < 0) return false;
    if (::connect(monitor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    ::close(monitor_);
    // Each attempt takes a new socket. The reset to -1 is how the check after the loop tells a
    // passed deadline from a connection.
    monitor_ = -1;
    std::this_thread::sleep_for(kPollInterval);
  }
  if (monitor_ < 0) return false;
  if (readMonitorLine(deadline).find("\"QMP\"") == std::string::npos) return false;
  return qmp("{\"execute\":\"qmp_capabilities\"}").find("\"return\"") != std::string::npos;
}

// Returns one line without its line feed. One read may bring several lines or part of one, so the
// rest stays in monitorBuffer_ for the next call: after "A\nB" the call returns A and keeps B. An
// empty result stands for a passed deadline, a closed connection or a read error.
std::string GuestMachine::readMonitorLine(Clock::time_point deadline) {
  for (;;) {
    const std::size_t end = monitorBuffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = monitorBuffer_.substr(0, end);
      monitorBuffer_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return {};
    pollfd descriptor{monitor_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left decides whether to
    // give up.
    if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(monitor_, buffer, sizeof buffer);
    if (got <= 0) return {};
    monitorBuffer_.append(buffer, static_cast<std::size_t>(got));
  }
}

// The reply to `command`; the events that come before it are passed over.
std::string GuestMachine::qmp(const std::string& command) {
  if (monitor_ < 0) return {};
  const std::string line = command + "\n";
  if (::write(monitor_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
  // The ten seconds cover the reply and all events before it together. Replies are told from
  // events by their key alone, so only one command may be under way at a time.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::string reply = readMonitorLine(deadline);
    if (reply.empty() || reply.find("\"return\"") != std::string::npos ||
        reply.find("\"error\"") != std::string::npos) {
      return reply;
    }
  }
}

std::string GuestMachine::chardevPath(const std::string& id) {
  const std::string reply = qmp("{\"execute\":\"query-chardev\"}");
  // The classes without braces keep the match inside one object, so a path is never paired with
  // another device's label. The filename must come before the label: "filename": "pty:/dev/pts/5"
  // followed by "label": "s1" gives /dev/pts/5 for s1. The id goes into the pattern unescaped and
  // must hold no regex characters.
  const std::regex entry("\\{[^{}]*\"filename\": \"pty:([^\"]+)\"[^{}]*\"label\": \"" + id + "\"");
  std::smatch match;
  return std::regex_search(reply, match, entry) ? match[1].str() : std::string();
}

std::string GuestMachine::console() const {
  return fileText(consoleLog_);
}

// The number typed before the command is the one wait() looks for in the begin and end marks. It
// is never reused on this machine, because the log keeps the output of every earlier command.
int GuestMachine::start(const std::string& command) {
  const int number = nextCommand_++;
  pane_.type(std::to_string(number) + " " + command);
  pane_.press("Enter");
  return number;
}

// Reads the whole log anew on each round. The marks are matched with their line ends, so command 1
// is not taken for 12 and a half-written status is not read. From "@@begin 3\r\nhello\r\n@@end 3
// 0\r\n" comes status 0 with the output "hello\n".
GuestResult GuestMachine::wait(int number, std::chrono::milliseconds limit) {
  const std::string begin = "@@begin " + std::to_string(number) + "\r\n";
  const std::regex end("@@end " + std::to_string(number) + " ([0-9]+)\r\n");
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    const std::string text = console();
    const std::size_t from = text.find(begin);
    std::smatch match;
    if (from != std::string::npos) {
      // The match refers into this string, so it must be a named variable that lives until the
      // result is built.
      const std::string rest = text.substr(from + begin.size());
      if (std::regex_search(rest, match, end)) {
        return {std::stoi(match[1].str()), withoutCarriageReturns(rest.substr(
                                               0, static_cast<std::size_t>(match.position(0))))};
      }
    }
    // Checked after the log, so even a zero limit looks once. On a timeout the output is what came
    // so far, begin mark included, or empty if the command never began. The command itself is not
    // stopped.
    if (Clock::now() >= deadline) {
      return {-1, from == std::string::npos ? std::string()
                                            : withoutCarriageReturns(text.substr(from))};
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

GuestResult GuestMachine::run(const std::string& command, std::chrono::milliseconds limit) {
  return wait(start(command), limit);
}

HostSimulator::HostSimulator(const std::string& device, const std::filesystem::path& log,
                             std::vector<std::string> flags)
    : log_(log) {
  std::vector<std::string> argv{
      rigFile("RS422_RIG_SIM"),  "--device", device, "--log", log.string(), "--exit-with-pid",
      std::to_string(::getpid())};
  argv.insert(argv.end(), flags.begin(), flags.end());
  // The pointers are built before the fork, so the child has little to do but redirect and exec.
  // The process id in the arguments is likewise the test's own, since it was taken in the parent.
  std::vector<char*> pointers = testing::argumentPointers(argv);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Standard error is left as it is, so the simulator's complaints still reach the test's
    // output.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
    }
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  // It prints nothing when it has opened the device; a wrong flag ends it at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended. In that
  // case it is now reaped, and -1 makes running() false and keeps stop() from signalling an id
  // that may belong to another process.
  if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
}

// May be called repeatedly, as the destructor does after stopAndSummarize(): once pid_ is -1 it
// does nothing.
void HostSimulator::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  testing::reapOrKill(pid_, std::chrono::seconds(2));
  pid_ = -1;
}

std::map<std::string, long> HostSimulator::stopAndSummarize() {
  stop();
  const std::string text = fileText(log_);
  std::map<std::string, long> figures;
  // The last summary in the log counts; without one the map is empty. If no line feed follows it,
  // the length below is larger than what remains and substr stops at the end of the text.
  const std::size_t at = text.rfind("summary: ");
  if (at == std::string::npos) return figures;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  // A number, then a name that runs to the next comma or the end: "summary: 12 messages, 3
  // dropped" gives messages 12 and dropped 3.
  const std::regex figure("([0-9]+) ([a-z ]+?)(,|$)");
  for (std::sregex_iterator i(line.begin(), line.end(), figure), last; i != last; ++i) {
    figures[(*i)[2]] = std::stol((*i)[1]);
  }
  return figures;
}

}  // namespace rs422::rig
