#pragma once

#include <string>

namespace ports {

// The status bar's text (statusCaption). "" clears it.
class StatusPort {
public:
    virtual ~StatusPort() = default;
    virtual void statusCaption(const std::string& messStr) = 0;
};

}  // namespace ports
