// The raster snap on small pictures, clicks and apertures made from the
// fuzzer's bytes: every call must return, and give nothing or a finite point
// within the aperture.
#include <cstdint>
#include <cstdlib>

#include "raster/rasterSnap.h"
#include "snapInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const snapInput::Input in = snapInput::decode(data, size);
    if (!snapInput::soundSnap(in, raster::rasterSnap(in.view(), in.click, in.aperture)))
        std::abort();
    return 0;
}
