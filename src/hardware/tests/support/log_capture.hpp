#pragma once

// Captures the process-wide log in a temporary file, so tests can read the lines written since
// a mark. The logger is installed once per process, without colour.

#include <string>
#include <vector>

namespace scalvue::testing {

class LogCapture {
  public:
    // Marks the current end of the log.
    LogCapture();

    // Lines written since the mark, each without its timestamp, e.g.
    // "INFO Received disconnect message" or "WARN span: message field=1".
    std::vector<std::string> lines() const;

    // The messages of the INFO lines, in order, without level (spans included when there are).
    std::vector<std::string> info_messages() const;

  private:
    long start_;
};

}  // namespace scalvue::testing
