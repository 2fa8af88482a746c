// The shape every FILE_WRITER shares, written once: the first write that fails latches the
// writer failed, so that nothing after it is written and commit refuses; commit puts the file
// in place once; a writer dropped without a commit undoes what it made. Each writer supplies
// only its system calls, as the FILE it holds:
//   bool put(std::string_view bytes);  // the bytes written whole
//   bool finish();                     // the file made complete and put in place
//   void abandon();                    // what is not committed closed and removed
// and where it has them reserve(size), in_place() and written_identity() as FILE_WRITER's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace tazel {

template <typename FILE>
class LATCHED_WRITER final : public FILE_WRITER {
 public:
  template <typename... ARGUMENTS>
  explicit LATCHED_WRITER(ARGUMENTS&&... arguments)
      : file_(std::forward<ARGUMENTS>(arguments)...) {}
  ~LATCHED_WRITER() override {
    if (!committed_) file_.abandon();
  }
  LATCHED_WRITER(const LATCHED_WRITER&) = delete;
  LATCHED_WRITER& operator=(const LATCHED_WRITER&) = delete;

  bool reserve(uint64_t size) override {
    if constexpr (requires { file_.reserve(size); }) {
      return file_.reserve(size);
    } else {
      return true;
    }
  }
  bool write(std::string_view bytes) override {
    failed_ = failed_ || tried_ || !file_.put(bytes);
    return !failed_;
  }
  bool commit() override {
    if (failed_ || tried_) return false;
    tried_ = true;
    committed_ = file_.finish();
    return committed_;
  }
  bool in_place() const override {
    if constexpr (requires { file_.in_place(); }) {
      return file_.in_place();
    } else {
      return false;
    }
  }
  std::optional<FILE_IDENTITY> written_identity() const override {
    if constexpr (requires { file_.written_identity(); }) {
      return file_.written_identity();
    } else {
      return std::nullopt;
    }
  }

 private:
  FILE file_;
  bool failed_ = false;
  // Commit is tried once: what it did not finish is undone when the writer goes, not retried.
  bool tried_ = false;
  bool committed_ = false;
};

}  // namespace tazel
