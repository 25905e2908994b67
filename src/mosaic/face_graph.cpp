/*
 * Rewrites a serialized ONNX model for another square input size by editing its protobuf bytes
 * directly. fields_of splits one message level into fields, edit_field rebuilds a message with
 * chosen fields replaced, and nested calls of it reach down to single dimensions; fields that need
 * no edit are copied byte for byte. resize_graph first collects the names of the shape constants
 * that the pads and reshapes read, then walks the graph and rewrites those constants, the input
 * and the outputs. A graph that fails the layout checks gives an error, not a half-changed model.
 */
#include "mosaic/face_graph.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace velmora::mosaic {
namespace {

// Field numbers of the ONNX messages touched here.
constexpr std::uint32_t kModelGraph = 7;
constexpr std::uint32_t kGraphNode = 1, kGraphInitializer = 5, kGraphInput = 11, kGraphOutput = 12,
                        kGraphValueInfo = 13;
constexpr std::uint32_t kNodeInput = 1, kNodeOpType = 4;
constexpr std::uint32_t kTensorDims = 1, kTensorDataType = 2, kTensorInt64Data = 7, kTensorName = 8, kTensorRawData = 9;
constexpr std::uint32_t kValueInfoType = 2, kTypeTensor = 1, kTensorTypeShape = 2, kShapeDim = 1, kDimValue = 1;
constexpr std::uint64_t kInt64 = 7;  // TensorProto.DataType INT64

constexpr int kVarint = 0, kFixed64 = 1, kBytes = 2, kFixed32 = 5;

// One parsed field. Both views point into the buffer given to fields_of, so that buffer must
// outlive the Field.
struct Field {
  std::uint32_t number = 0;
  int wire = 0;
  std::uint64_t varint = 0;
  std::string_view bytes;  // a length-delimited field's contents
  std::string_view raw;    // the whole field, key included, to copy unchanged
};

// Seven bits per byte, lowest group first, high bit set while more follow: AC 02 is 0x2C + (2 <<
// 7) = 300. Answers none when the data ends first or when ten bytes all ask for more.
std::optional<std::uint64_t> read_varint(std::string_view data, std::size_t& pos) {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 64 && pos < data.size(); shift += 7) {
    const auto byte = static_cast<std::uint8_t>(data[pos++]);
    value |= std::uint64_t{byte & 0x7fu} << shift;
    if (!(byte & 0x80)) return value;
  }
  return std::nullopt;
}

// Splits one level only; a nested message stays as bytes until it is parsed in turn. Empty input
// gives an empty list.
Result<std::vector<Field>> fields_of(std::string_view data) {
  std::vector<Field> out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t start = pos;
    const auto key = read_varint(data, pos);
    if (!key) return fail("truncated field key");
    Field f;
    // Key 0x3A, for example, is field 7 with wire type 2.
    f.number = static_cast<std::uint32_t>(*key >> 3), f.wire = static_cast<int>(*key & 7);
    std::size_t skip = 0;
    if (f.wire == kVarint) {
      const auto v = read_varint(data, pos);
      if (!v) return fail("truncated varint");
      f.varint = *v;
    } else if (f.wire == kFixed64) {
      skip = 8;
    } else if (f.wire == kFixed32) {
      skip = 4;
    } else if (f.wire == kBytes) {
      const auto length = read_varint(data, pos);
      // Compared with what is left rather than added to pos, so a huge length cannot wrap around.
      if (!length || *length > data.size() - pos) return fail("truncated length-delimited field");
      f.bytes = data.substr(pos, *length);
      skip = *length;
    } else {
      return fail("unsupported wire type {}", f.wire);
    }
    if (skip > data.size() - pos) return fail("truncated fixed-width field");
    pos += skip;
    f.raw = data.substr(start, pos - start);
    out.push_back(f);
  }
  return out;
}

void put_varint(std::string& out, std::uint64_t v) {
  for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7f) | 0x80));
  out.push_back(static_cast<char>(v));
}

// The length is written afresh from the new contents, so an enclosing message gets a correct size
// when it is rewrapped after an edit inside it.
void put_bytes(std::string& out, std::uint32_t number, std::string_view bytes) {
  put_varint(out, (std::uint64_t{number} << 3) | kBytes);
  put_varint(out, bytes.size());
  out.append(bytes);
}

// `message` with every length-delimited field `number` replaced by `edit(contents)`, or dropped
// when that answers none.
template <class Edit>
Result<std::string> edit_field(std::string_view message, std::uint32_t number, Edit&& edit) {
  std::string out;
  out.reserve(message.size());
  for (const Field& f : TRY(fields_of(message))) {
    // A field with the right number but another wire type is copied, not edited.
    if (f.number != number || f.wire != kBytes) {
      out.append(f.raw);
      continue;
    }
    const std::optional<std::string> replaced = TRY(edit(f.bytes));
    if (replaced) put_bytes(out, number, *replaced);
  }
  return out;
}

std::optional<std::string> string_field(const std::vector<Field>& fields, std::uint32_t number) {
  for (const Field& f : fields)
    if (f.number == number && f.wire == kBytes) return std::string(f.bytes);
  return std::nullopt;
}

// The int64 values of a tensor, from raw data or from (packed or unpacked) int64 data.
Result<std::vector<std::int64_t>> int64_values(const std::vector<Field>& tensor) {
  std::vector<std::int64_t> out;
  for (const Field& f : tensor) {
    if (f.number == kTensorDataType && f.varint != kInt64) return fail("not an int64 tensor");
    if (f.number == kTensorRawData && f.wire == kBytes) {
      if (f.bytes.size() % 8) return fail("raw int64 data of {} bytes", f.bytes.size());
      for (std::size_t i = 0; i < f.bytes.size(); i += 8) {
        std::int64_t v;
        std::memcpy(&v, f.bytes.data() + i, 8);  // little-endian, as the format stores it
        out.push_back(v);
      }
    } else if (f.number == kTensorInt64Data && f.wire == kVarint) {
      out.push_back(static_cast<std::int64_t>(f.varint));
    } else if (f.number == kTensorInt64Data && f.wire == kBytes) {
      // Packed form: one field holds the varints back to back, so an empty one adds nothing.
      std::size_t pos = 0;
      while (pos < f.bytes.size()) {
        const auto v = read_varint(f.bytes, pos);
        if (!v) return fail("truncated packed int64 data");
        out.push_back(static_cast<std::int64_t>(*v));
      }
    }
  }
  return out;
}

// `tensor` with its values replaced by `values` (as raw data; the count stays the same).
std::string with_int64_values(const std::vector<Field>& tensor, const std::vector<std::int64_t>& values) {
  // Dimensions, type and name are carried over raw. Both value fields are left out, so a tensor
  // that stored its values as int64 data does not end up with two sets.
  std::string out;
  for (const Field& f : tensor)
    if (f.number != kTensorInt64Data && f.number != kTensorRawData) out.append(f.raw);
  std::string raw(values.size() * 8, '\0');
  std::memcpy(raw.data(), values.data(), raw.size());
  put_bytes(out, kTensorRawData, raw);
  return out;
}

// The names a graph's nodes of `op_type` take as input `index`.
Result<std::set<std::string>> node_inputs(std::string_view graph, std::string_view op_type, std::size_t index) {
  // A set, because several nodes may read the same constant, which is then counted once.
  std::set<std::string> out;
  for (const Field& node : TRY(fields_of(graph))) {
    if (node.number != kGraphNode || node.wire != kBytes) continue;
    const auto parts = TRY(fields_of(node.bytes));
    if (string_field(parts, kNodeOpType) != op_type) continue;
    std::size_t n = 0;
    // n advances on input fields only, so the node's other fields do not shift the position.
    for (const Field& f : parts)
      if (f.number == kNodeInput && f.wire == kBytes && n++ == index) out.emplace(f.bytes);
  }
  return out;
}

// The input's dimensions [1, from, from, 3] made [1, side, side, 3].
Result<std::optional<std::string>> resized_input(std::string_view value_info, std::uint32_t from, std::uint32_t side) {
  // Shared by the nested lambdas: dims counts the dimensions seen, changed those rewritten, and
  // both are checked after the walk.
  int dims = 0, changed = 0;
  auto shape = [&](std::string_view s) -> Result<std::optional<std::string>> {
    return edit_field(s, kShapeDim, [&](std::string_view dim) -> Result<std::optional<std::string>> {
      const auto parts = TRY(fields_of(dim));
      const int at = dims++;
      // Positions 1 and 2 are rows and columns; batch and channels are copied.
      if (at != 1 && at != 2) return std::string(dim);
      for (const Field& f : parts)
        if (f.number == kDimValue && f.wire == kVarint && f.varint == from) {
          std::string out;
          put_varint(out, (std::uint64_t{kDimValue} << 3) | kVarint);
          put_varint(out, side);
          ++changed;
          return out;
        }
      return std::string(dim);
    });
  };
  auto tensor = [&](std::string_view t) -> Result<std::optional<std::string>> {
    return edit_field(t, kTensorTypeShape, shape);
  };
  auto type = [&](std::string_view t) -> Result<std::optional<std::string>> {
    return edit_field(t, kTypeTensor, tensor);
  };
  auto out = TRY(edit_field(value_info, kValueInfoType, type));
  // A symbolic dimension or one of another size leaves changed below 2 and is refused here, as is
  // an input of another rank.
  if (dims != 4 || changed != 2) return fail("its input is not [1, {0}, {0}, 3]", from);
  return out;
}

// An output's type without its recorded shape, which the library infers again.
Result<std::optional<std::string>> shapeless_output(std::string_view value_info) {
  // Answering none makes edit_field drop the shape while the element type stays.
  auto tensor = [](std::string_view t) -> Result<std::optional<std::string>> {
    return edit_field(t, kTensorTypeShape,
                      [](std::string_view) -> Result<std::optional<std::string>> { return std::nullopt; });
  };
  return edit_field(value_info, kValueInfoType, [&](std::string_view t) -> Result<std::optional<std::string>> {
    return edit_field(t, kTypeTensor, tensor);
  });
}

Result<std::string> resize_graph(std::string_view graph, std::uint32_t from, std::uint32_t side) {
  // Collected before the walk, because an initializer is recognised as a shape constant only by
  // the nodes that read it.
  const auto pad_shapes = TRY(node_inputs(graph, "ConstantOfShape", 0));
  const auto reshape_shapes = TRY(node_inputs(graph, "Reshape", 1));
  if (pad_shapes.empty() || reshape_shapes.empty()) return fail("its channel pads or output reshapes are missing");
  std::set<std::string> done;
  int inputs = 0;
  std::string out;
  out.reserve(graph.size());
  for (const Field& f : TRY(fields_of(graph))) {
    if (f.wire != kBytes) {
      out.append(f.raw);
    } else if (f.number == kGraphValueInfo) {
      // dropped: the shapes of the 256 × 256 graph
    } else if (f.number == kGraphOutput) {
      if (const auto o = TRY(shapeless_output(f.bytes))) put_bytes(out, f.number, *o);
    } else if (f.number == kGraphInput) {
      ++inputs;
      if (const auto i = TRY(resized_input(f.bytes, from, side))) put_bytes(out, f.number, *i);
    } else if (f.number == kGraphInitializer) {
      const auto tensor = TRY(fields_of(f.bytes));
      const std::string name = string_field(tensor, kTensorName).value_or("");
      const bool pad = pad_shapes.contains(name), reshape = reshape_shapes.contains(name);
      // Other constants pass through untouched; convolution weights, for one, do not depend on the
      // input's size.
      if (!pad && !reshape) {
        out.append(f.raw);
        continue;
      }
      auto v = TRY(int64_values(tensor));
      if (pad) {
        // [1, channels, rows, columns] of zeros appended along the channels: rows and columns
        // are the input's side over the stride where the pad sits.
        if (v.size() != 4 || v[2] <= 0 || v[2] != v[3] || from % v[2] || side % (from / v[2]))
          return fail("its pad shape {} is not [1, c, n, n] of a stride of {}", name, from);
        // From 256 to 512 with n = 16, the stride is 256 / 16 = 16 and the new n is 512 / 16 = 32.
        // The check above makes both divisions exact.
        v[2] = v[3] = side / (from / v[2]);
      } else {
        // [1, anchors, values]: the anchors grow with the input's area.
        const std::int64_t area = std::int64_t{side} * side, old = std::int64_t{from} * from;
        if (v.size() != 3 || v[1] <= 0 || (v[1] * area) % old) return fail("its reshape {} is not [1, n, k]", name);
        // From 256 to 512 the area grows fourfold, so 512 anchors become 2048. Multiplying before
        // dividing keeps this exact, given the remainder check above.
        v[1] = v[1] * area / old;
      }
      done.insert(name);
      put_bytes(out, f.number, with_int64_values(tensor, v));
    } else {
      out.append(f.raw);
    }
  }
  if (inputs != 1) return fail("it has {} inputs, not one", inputs);
  // A name that never turned up among the initializers, for instance because a node computes it,
  // leaves done short. A constant serving as both pad and reshape shape is refused too, since done
  // holds it once.
  if (done.size() != pad_shapes.size() + reshape_shapes.size()) return fail("a pad or reshape shape is not a constant");
  return out;
}

}  // namespace

Result<std::string> resize_full_range_graph(std::string_view model, std::uint32_t from, std::uint32_t side) {
  // Checked first, so that zero never reaches the divisions in resize_graph and strides that are
  // powers of two up to 32 divide both sides.
  if (side == 0 || side % 32 || from == 0 || from % 32)
    return fail("cannot resize the face model to {0} x {0}: not a multiple of 32", side);
  // Only the graph is rebuilt; the model's other fields are copied as they stand.
  auto resized = edit_field(model, kModelGraph, [&](std::string_view graph) -> Result<std::optional<std::string>> {
    return resize_graph(graph, from, side);
  });
  if (!resized) return fail("cannot resize the face model to {} x {}: {}", side, side, resized.error());
  return resized;
}

}  // namespace velmora::mosaic
