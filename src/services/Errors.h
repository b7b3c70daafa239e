// The exceptions the engine throws for a file it cannot use and for outside bytes of the wrong
// shape; the main loop's guard and the loaders turn them into the program's own messages.
#pragma once

#include <stdexcept>
#include <string>

// Base of every error the engine throws on purpose.
class EPellorinError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read, written or positioned.
class EInOutError : public EPellorinError {
  public:
    EInOutError(const std::string& what, std::string path)
        : EPellorinError(what + ": " + path), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Outside bytes (a file, an archive entry) that do not have the promised shape.
class EFormatError : public EPellorinError {
  public:
    using EPellorinError::EPellorinError;
};
