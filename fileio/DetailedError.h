// An error as the user is told of it: one line first, the message (what()),
// which the program's texts keep as they are, and under it the detail that
// the user needs: the file, the system's reason, what to do about it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

class EDetailedError : public std::runtime_error {
 public:
  explicit EDetailedError(const std::string& message, std::string detail = {})
      : std::runtime_error(message), Detail(std::move(detail)) {}

  // Empty when the message says it all.
  std::string Detail;
};

// The system's reason for the error number, as a sentence: "No space left on
// device."
std::string SystemReason(int error);
