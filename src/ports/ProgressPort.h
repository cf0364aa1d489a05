#pragma once

namespace ports {

// The progress bar of the main window (ProgressBar1): hidden until a long
// step shows it.
class ProgressPort {
public:
    virtual ~ProgressPort() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setVisible(bool visible) = 0;
};

}  // namespace ports
