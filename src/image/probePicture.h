#pragma once

#include <QImage>

namespace image {

// The probe picture delivered as "test.bmp" beside the program: 1200 x 840
// pixels of white drawing paper with a light grey grid every 20 pixels, a
// darker one every 100 pixels and a black frame, in four palette colours.
QImage makeProbePicture();

}  // namespace image
