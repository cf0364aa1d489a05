#pragma once

#include <QSize>
#include <string>

namespace workflows {

// The filter of every dialog that opens a picture.
inline constexpr char imageFileFilter[] =
    "ピクチャ (*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf)|*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf";

// Loads and prepares the image of a trace from a file, without a dialog and
// without starting a new trace; afterwards the trace is in the Tracing state.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // False when the file cannot be read as a picture.
    virtual bool loadImage(const std::string& path) = 0;
    // Pixels of the loaded picture as the view shows it at zoom 1, the fit
    // that relates scales to the picture; empty without a picture.
    virtual QSize fittedPicture() const = 0;
};

}  // namespace workflows
