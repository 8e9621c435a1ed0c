// SPDX-License-Identifier: MIT
#include "fake_comm.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace rs422::testing {

// The fake keeps a transfer's outcome where the system keeps its status: Internal holds the
// error (or STATUS_PENDING), InternalHigh the bytes transferred.
void FakeComm::complete(OVERLAPPED& overlapped, DWORD transferred, DWORD error) {
  overlapped.Internal = error;
  overlapped.InternalHigh = transferred;
  // The event is set last: a waiter may look at the outcome as soon as it wakes.
  SetEvent(overlapped.hEvent);
}

// Lets a call set the last error and return FALSE in one statement.
BOOL FakeComm::fail(DWORD error) const {
  SetLastError(error);
  return FALSE;
}

FakeComm::~FakeComm() {
  // The delayed reads use this object and its mutex, so their threads must end before the members
  // go. Destroying a joinable thread would also end the program.
  for (std::thread& completion : completions_) completion.join();
}

void FakeComm::deliver(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  held_ += bytes;
  // With readsEndAfterBurst, a read of 10 bytes goes on waiting when 4 are held and ends once 10
  // are. Without it, the first byte ends the read.
  if (waitingRead_ && !held_.empty() &&
      (!readsEndAfterBurst || held_.size() >= waitingRead_->size)) {
    completeWaitingRead(0);
  }
}

void FakeComm::endBurst() {
  std::lock_guard lock(mutex_);
  // A burst with nothing held leaves the read waiting, rather than ending it with 0 bytes.
  if (waitingRead_ && !held_.empty()) completeWaitingRead(0);
}

void FakeComm::raiseErrors(DWORD errors) {
  std::lock_guard lock(mutex_);
  // Flags add up until clearCommError hands them over and clears them.
  errors_ |= errors;
}

void FakeComm::goAway() {
  std::lock_guard lock(mutex_);
  // Stays set until a createFile succeeds; until then reads, writes and status calls fail.
  gone_ = true;
  if (waitingRead_) completeWaitingRead(ERROR_BAD_COMMAND);
}

void FakeComm::setModemLines(DWORD lines) {
  std::lock_guard lock(mutex_);
  modemLines_ = lines;
}

bool FakeComm::readWaiting() const {
  std::lock_guard lock(mutex_);
  return waitingRead_.has_value();
}

// The caller must hold the mutex and have checked that a read is waiting. With 10 bytes held and a
// read of 4, 4 are copied and 6 stay for the next read. On an error nothing is taken from held_.
void FakeComm::completeWaitingRead(DWORD error) {
  WaitingRead read = *waitingRead_;
  waitingRead_.reset();
  DWORD count = 0;
  if (error == 0) {
    count = static_cast<DWORD>(std::min<std::size_t>(read.size, held_.size()));
    std::memcpy(read.buffer, held_.data(), count);
    held_.erase(0, count);
  }
  complete(*read.overlapped, count, error);
}

HANDLE FakeComm::createFile(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  // Noted before the checks, so refused opens are in the record too.
  opened.push_back(path);
  if (backAt_ && std::chrono::steady_clock::now() < *backAt_) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (const auto failure = openErrors.find(path); failure != openErrors.end()) {
    SetLastError(failure->second);
    return INVALID_HANDLE_VALUE;
  }
  open_ = true;
  gone_ = false;
  return handle_;
}

BOOL FakeComm::getCommState(HANDLE, DCB& settings) {
  std::lock_guard lock(mutex_);
  if (getStateError != 0) return fail(getStateError);
  settings = state_;
  return TRUE;
}

BOOL FakeComm::setCommState(HANDLE, DCB& settings) {
  std::lock_guard lock(mutex_);
  if (setStateError != 0) return fail(setStateError);
  // Only settings that were accepted are recorded; a scripted failure leaves state_ as it was.
  statesSet.push_back(settings);
  state_ = settings;
  return TRUE;
}

BOOL FakeComm::setupComm(HANDLE, DWORD, DWORD) {
  return TRUE;
}

BOOL FakeComm::setCommTimeouts(HANDLE, COMMTIMEOUTS& wanted) {
  std::lock_guard lock(mutex_);
  timeouts = wanted;
  return TRUE;
}

BOOL FakeComm::purgeComm(HANDLE, DWORD flags) {
  std::lock_guard lock(mutex_);
  ++purges;
  // The aborted read gets no bytes; it is PURGE_RXCLEAR that drops those held.
  if ((flags & PURGE_RXABORT) && waitingRead_) completeWaitingRead(ERROR_OPERATION_ABORTED);
  if (flags & PURGE_RXCLEAR) held_.clear();
  return TRUE;
}

BOOL FakeComm::clearCommError(HANDLE, DWORD& errors, COMSTAT& status) {
  std::lock_guard lock(mutex_);
  if (gone_) return fail(ERROR_BAD_COMMAND);
  errors = errors_;
  // Reading the errors clears them, as ClearCommError does, so each flag is reported once.
  errors_ = 0;
  status = COMSTAT{};
  status.cbInQue = static_cast<DWORD>(held_.size());
  status.cbOutQue = outQueue;
  return TRUE;
}

BOOL FakeComm::getCommModemStatus(HANDLE, DWORD& lines) {
  std::lock_guard lock(mutex_);
  if (modemError != 0) return fail(modemError);
  if (gone_) return fail(ERROR_BAD_COMMAND);
  lines = modemLines_;
  return TRUE;
}

BOOL FakeComm::escapeCommFunction(HANDLE, DWORD function) {
  std::lock_guard lock(mutex_);
  escapes.push_back(function);
  return TRUE;
}

BOOL FakeComm::readFile(HANDLE, void* buffer, DWORD size, OVERLAPPED& overlapped) {
  std::lock_guard lock(mutex_);
  if (gone_) return fail(ERROR_BAD_COMMAND);
  // A signal left from an earlier transfer would make this one look complete at once.
  ResetEvent(overlapped.hEvent);
  // Registered even when bytes are held, since each way of ending a read goes through
  // completeWaitingRead.
  waitingRead_ = WaitingRead{&overlapped, static_cast<char*>(buffer), size};
  if (!held_.empty() && heldReadsEndLater) {
    overlapped.Internal = STATUS_PENDING;
    completions_.emplace_back([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard later(mutex_);
      // A purge or a cancel may have ended the read during the sleep, so it is looked up again
      // under the lock.
      if (waitingRead_) completeWaitingRead(0);
    });
    return fail(ERROR_IO_PENDING);
  }
  if (!held_.empty()) {
    completeWaitingRead(0);
    return TRUE;
  }
  overlapped.Internal = STATUS_PENDING;
  return fail(ERROR_IO_PENDING);
}

BOOL FakeComm::writeFile(HANDLE, const void* bytes, DWORD size, OVERLAPPED& overlapped) {
  std::lock_guard lock(mutex_);
  if (gone_) return fail(ERROR_BAD_COMMAND);
  ResetEvent(overlapped.hEvent);
  if (writesStall) {
    // A stalled write is neither added to `written` nor counted; cancelIoEx is what ends it.
    waitingWrite_ = &overlapped;
    overlapped.Internal = STATUS_PENDING;
    return fail(ERROR_IO_PENDING);
  }
  const std::string sent(static_cast<const char*>(bytes), size);
  written += sent;
  complete(overlapped, size, 0);
  // The count is raised before the comparison, so the first write is 1 and a vanishAtWrite of 0
  // never matches. The fatal write itself still succeeds and is recorded.
  if (++writes_ == vanishAtWrite) {
    gone_ = true;
    backAt_ = std::chrono::steady_clock::now() + absentFor;
    if (waitingRead_) completeWaitingRead(ERROR_BAD_COMMAND);
  } else if (answer) {
    // The answer runs with the mutex held, so it must not call the fake's locking methods:
    // std::mutex is not recursive. Its bytes end a waiting read at once, even with
    // readsEndAfterBurst.
    held_ += answer(sent);
    if (waitingRead_ && !held_.empty()) completeWaitingRead(0);
  }
  return TRUE;
}

BOOL FakeComm::getOverlappedResult(HANDLE, OVERLAPPED& overlapped, DWORD& transferred) {
  std::lock_guard lock(mutex_);
  // Never blocks: a transfer still under way is reported as incomplete, and the caller waits on
  // the event.
  if (overlapped.Internal == STATUS_PENDING) return fail(ERROR_IO_INCOMPLETE);
  transferred = static_cast<DWORD>(overlapped.InternalHigh);
  if (overlapped.Internal != 0) return fail(static_cast<DWORD>(overlapped.Internal));
  return TRUE;
}

BOOL FakeComm::cancelIoEx(HANDLE, OVERLAPPED& overlapped) {
  std::lock_guard lock(mutex_);
  // Transfers are told apart by the address of their OVERLAPPED. One that has already ended
  // matches neither branch and gives ERROR_NOT_FOUND.
  if (waitingRead_ && waitingRead_->overlapped == &overlapped) {
    completeWaitingRead(ERROR_OPERATION_ABORTED);
  } else if (waitingWrite_ == &overlapped) {
    waitingWrite_ = nullptr;
    complete(overlapped, 0, ERROR_OPERATION_ABORTED);
  } else {
    return fail(ERROR_NOT_FOUND);
  }
  return TRUE;
}

BOOL FakeComm::closeHandle(HANDLE) {
  std::lock_guard lock(mutex_);
  ++closes;
  open_ = false;
  return TRUE;
}

}  // namespace rs422::testing

namespace rs422::testing {

HANDLE FakeComm::createMutex(const std::wstring& name) {
  std::lock_guard lock(mutex_);
  mutexesAsked.push_back(name);
  const auto found = mutexes.find(name);
  // A count of 0 marks a name owned by another user, which cannot even be opened.
  if (found != mutexes.end() && found->second == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(nextMutex_++);
  mutexHandles_[handle] = name;
  // As with CreateMutexW, an existing name still yields a handle, and only the last error tells
  // the caller that it was not first.
  SetLastError(found != mutexes.end() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  ++mutexes[name];
  return handle;
}

BOOL FakeComm::closeMutex(HANDLE mutex) {
  std::lock_guard lock(mutex_);
  const auto found = mutexHandles_.find(mutex);
  if (found == mutexHandles_.end()) return fail(ERROR_INVALID_HANDLE);
  // The entry must go at zero, because a remaining 0 would read as another user's mutex. The name
  // is used here before the handle's own entry is erased.
  if (--mutexes[found->second] == 0) mutexes.erase(found->second);
  mutexHandles_.erase(found);
  return TRUE;
}

}  // namespace rs422::testing
