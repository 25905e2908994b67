#pragma once
// The full-range face network made over for a larger square input. The network is convolutional
// throughout, but its exported graph fixes the input at 256 × 256 in four places: the input's
// dimensions, the zeros two channel pads append (ConstantOfShape of a fixed shape), the four
// reshapes of its outputs, and the shapes recorded for its intermediate values. A larger input
// sees the same picture with fewer windows overlapping, so fewer network runs cover a scale.
//
// Only the model's ONNX bytes are touched (protobuf wire format, no schema library): the two pad
// shapes get the new spatial size, the reshapes the new anchor count, the input the new side; the
// recorded output and intermediate shapes are dropped for the library to infer again.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::mosaic {

// `model` (the full-range graph at `from` × `from`) for an input of `side` × `side`; `side` must
// be a multiple of 32, the network's coarsest stride. An error when the graph is not laid out as
// expected (its pads, reshapes or input not found as described above).
Result<std::string> resize_full_range_graph(std::string_view model, std::uint32_t from, std::uint32_t side);

}  // namespace velmora::mosaic
