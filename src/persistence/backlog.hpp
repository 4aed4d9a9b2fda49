#pragma once

// How many setting changes have been heard by the persistence listeners and not yet written (or
// dropped), and which settings the worker holds back because their write failed. The program
// waits for the backlog to empty before it exits, so a change made just before the window closed
// is still stored; what could not be stored by then is named in the log.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace scalvue::persistence {

class Backlog {
  public:
    void add();
    void done();

    // Waits until nothing is outstanding; false when `limit` passed first.
    bool wait_until_empty(std::chrono::steady_clock::duration limit) const;

    // The worker's list of the settings it has taken and not yet written (being written, or held
    // back after a failed write), by the names of its warning lines ("axis 2 config",
    // "default port", "number_axes_shown").
    void set_unsaved(std::vector<std::string> settings);
    std::vector<std::string> unsaved() const;
    // Changes not yet written, whether named in unsaved() or still on their way to the worker.
    std::size_t outstanding() const;

    // The program is closing: the worker tries what it holds back at once, not after its pause.
    void hurry() { hurried_ = true; }
    bool hurried() const { return hurried_; }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable emptied_;
    std::size_t outstanding_ = 0;
    std::vector<std::string> unsaved_;
    std::atomic<bool> hurried_ = false;
};

}  // namespace scalvue::persistence
