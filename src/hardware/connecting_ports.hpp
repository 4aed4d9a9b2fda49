#pragma once

// The ports the hardware task is connecting to, from the moment it takes a Connect until its
// open has ended. Reconnecting closes the port and pauses before opening it again; a port scan
// that opened the freed port in that pause would hold it exclusively just when the task opens it,
// and the operator would be left disconnected. So a scan passes these ports over unopened, as it
// passes over a port that is in use.

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"
#include "platform/serial/opener.hpp"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace scalvue::hardware {

class ConnectingPorts {
  public:
    // Holds a port for the task until destroyed.
    class Claim {
      public:
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        Claim(const Claim&) = delete;
        ~Claim();

      private:
        friend class ConnectingPorts;
        Claim(ConnectingPorts& ports, std::string name);
        ConnectingPorts* ports_;
        std::string name_;
    };

    Claim claim(std::string port_name);
    bool contains(const std::string& port_name) const;

    // Opens through `opener` unless the port is claimed, which fails as a port in use does. The
    // look and the open are one step: a claim made meanwhile waits for the open, and a port
    // opened here before its claim was never free for the task in the first place.
    platform::Result<std::unique_ptr<platform::serial::Port>, platform::serial::OpenError>
    open_unclaimed(const platform::serial::Opener& opener, const std::string& port_name,
                   std::uint32_t baud) const;

  private:
    void release(const std::string& port_name);

    mutable std::mutex mutex_;
    std::multiset<std::string> claimed_;
};

}  // namespace scalvue::hardware
