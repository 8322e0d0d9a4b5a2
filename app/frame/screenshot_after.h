#pragma once
// --screenshot FILE: the frame as a PNG once the time has come, and then the program quits.

#include <filesystem>
#include <iostream>

#include "engine/platform/render_driver.h"

namespace Frames {

class ScreenshotAfter {
public:
    ScreenshotAfter(std::filesystem::path file, double after) : file_(std::move(file)), after_(after) {}
    bool Due(double elapsed) const { return elapsed >= after_; }
    /// Before the frame is presented, while it is still in the back buffer. False when it could not be written.
    bool Take(const kv::RenderDriver& driver) const {
        if (!driver.SaveScreenshot(file_.string())) return false;
        std::cerr << "korvessa: wrote " << file_.string() << "\n";
        return true;
    }

private:
    std::filesystem::path file_;
    double after_;
};

}  // namespace Frames
