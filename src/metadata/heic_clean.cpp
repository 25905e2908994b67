/*
 * Takes the EXIF and XMP items out of a HEIC file, or only their GPS data, by editing bytes and
 * boxes without decoding an image. The entry point maps the top-level boxes and the children of
 * "meta", parses "iloc" and checks the item ranges before anything is changed. GPS-only cleaning
 * then overwrites item data in a copy at unchanged length; full removal, and XMP that cannot be
 * cleaned, goes on to a rebuild that cuts "mdat" and moves the remaining locations. An empty
 * optional means the layout cannot be followed, while an error means item locations are out of
 * range or overlap.
 */
#include "metadata/heic_clean.h"

#include <algorithm>
#include <set>

#include "metadata/clean.h"
#include "metadata/heif_boxes.h"

namespace velmora::metadata {

namespace {

// Positions are absolute file offsets: start is the first header byte, content the first byte
// after the header, end one past the last byte. The type is only a view and owns no characters.
struct Box {
  std::uint64_t start = 0, content = 0, end = 0;
  std::string_view type;
};

// The boxes must fill the range exactly: one to seven stray bytes at the end are too few for a
// header and fail the whole list. An empty range gives an empty list.
std::optional<std::vector<Box>> children(ByteView b, std::uint64_t start, std::uint64_t end) {
  std::vector<Box> out;
  for (std::uint64_t at = start; at < end;) {
    const auto h = read_box_header(b, at, end);
    // A box that does not advance the position would loop forever.
    if (!h || h->end <= at) return std::nullopt;
    out.push_back({at, at + h->header, h->end, h->type});
    at = h->end;
  }
  return out;
}

struct Extent {
  std::uint64_t index = 0, offset = 0, length = 0;
};
// For method 0 the offsets count from the start of the file. The sum in absolute() can wrap, so
// heic_without_metadata checks base and offset before it is used.
struct Item {
  std::uint32_t id = 0;
  std::uint16_t method = 0, dref = 0;
  std::uint64_t base = 0;
  std::vector<Extent> extents;
  std::uint64_t absolute(const Extent& e) const { return base + e.offset; }
};
// The field widths in bytes are kept as read, so that write_iloc can produce the same layout
// again.
struct Iloc {
  std::uint8_t version = 0;
  std::uint32_t flags = 0;
  unsigned offset_size = 0, length_size = 0, base_size = 0, index_size = 0;
  std::vector<Item> items;
};

// Failure is sticky: after one short read, each later read returns 0 and does not advance, so
// callers can read a run of fields and test ok once. The caller must start with at no greater than
// end.
struct Reader {
  ByteView b;
  std::uint64_t at, end;
  bool ok = true;
  std::uint64_t n(unsigned size) {
    if (!ok || end - at < size) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) v = (v << 8) | b[at + i];
    at += size;
    return v;
  }
};

// Big-endian, so 0x1234 with size 2 appends 0x12, 0x34. Size 0 writes nothing, which matches an
// absent field. Higher bytes that do not fit are dropped silently, so values must be checked
// against the width beforehand.
void put(Bytes& out, std::uint64_t v, unsigned size) {
  for (unsigned i = size; i-- > 0;) out.push_back(std::uint8_t(v >> (8 * i)));
}

bool size_ok(unsigned s) { return s == 0 || s == 4 || s == 8; }

std::optional<Iloc> parse_iloc(ByteView b, const Box& box) {
  Reader r{b, box.content, box.end};
  Iloc l;
  l.version = std::uint8_t(r.n(1));
  l.flags = std::uint32_t(r.n(3));
  const auto sizes = r.n(1), more = r.n(1);
  // Each width is half a byte: 0x44 means 4-byte offsets and 4-byte lengths.
  l.offset_size = unsigned(sizes >> 4), l.length_size = unsigned(sizes & 15), l.base_size = unsigned(more >> 4);
  // Version 0 has no extent index, so its low half byte is ignored and written back as 0.
  l.index_size = l.version >= 1 ? unsigned(more & 15) : 0;
  if (l.version > 2 || !size_ok(l.offset_size) || !size_ok(l.length_size) || !size_ok(l.base_size) ||
      !(size_ok(l.index_size) || l.index_size == 1 || l.index_size == 2))
    return std::nullopt;
  // Version 2 widens both the item count and the item ids from 2 to 4 bytes. The count comes from
  // the file, so the loop also ends at the first short read.
  const auto count = r.n(l.version == 2 ? 4 : 2);
  for (std::uint64_t i = 0; i < count && r.ok; ++i) {
    Item item;
    item.id = std::uint32_t(r.n(l.version == 2 ? 4 : 2));
    // Only the low four bits hold the construction method; the upper twelve are written back as
    // zero.
    if (l.version >= 1) item.method = std::uint16_t(r.n(2) & 15);
    item.dref = std::uint16_t(r.n(2));
    item.base = r.n(l.base_size);
    const auto extents = r.n(2);
    for (std::uint64_t e = 0; e < extents && r.ok; ++e) {
      Extent x;
      x.index = r.n(l.index_size);
      x.offset = r.n(l.offset_size);
      x.length = r.n(l.length_size);
      item.extents.push_back(x);
    }
    l.items.push_back(std::move(item));
  }
  if (!r.ok) return std::nullopt;
  return l;
}

// The inverse of parse_iloc. The length of the result depends on the field widths and the number
// of items and extents, never on the offsets themselves; rebuild_without_items relies on this to
// measure the new "meta" before the locations are known.
Bytes write_iloc(const Iloc& l) {
  Bytes c;
  put(c, l.version, 1);
  put(c, l.flags, 3);
  put(c, (l.offset_size << 4) | l.length_size, 1);
  put(c, (l.base_size << 4) | l.index_size, 1);
  put(c, l.items.size(), l.version == 2 ? 4 : 2);
  for (const auto& item : l.items) {
    put(c, item.id, l.version == 2 ? 4 : 2);
    if (l.version >= 1) put(c, item.method, 2);
    put(c, item.dref, 2);
    put(c, item.base, l.base_size);
    put(c, item.extents.size(), 2);
    for (const auto& e : item.extents) {
      put(c, e.index, l.index_size);
      put(c, e.offset, l.offset_size);
      put(c, e.length, l.length_size);
    }
  }
  return c;
}

// The 32-bit size includes the 8 header bytes, so the content must stay under 4 GiB less 8 bytes.
Bytes boxed(std::string_view type, const Bytes& content) {
  Bytes b;
  b.reserve(content.size() + 8);
  put(b, content.size() + 8, 4);
  b.insert(b.end(), type.begin(), type.end());
  b.insert(b.end(), content.begin(), content.end());
  return b;
}

// iinf without the entries of removed items.
std::optional<Bytes> filter_iinf(ByteView b, const Box& box, const std::set<std::uint32_t>& removed) {
  // Four bytes of version and flags come first, then a 2-byte entry count in version 0 or a 4-byte
  // one otherwise, hence entries at 6 or 8.
  if (box.end - box.content < 6) return std::nullopt;
  const std::uint8_t version = b[box.content];
  const std::uint64_t entries_at = box.content + (version == 0 ? 6 : 8);
  const auto entries = children(b, entries_at, box.end);
  if (!entries) return std::nullopt;
  Bytes c(b.begin() + box.content, b.begin() + box.content + 4);
  Bytes kept;
  // Entries are counted as they are copied, so the written count matches the kept entries even if
  // the stored one did not.
  std::uint64_t count = 0;
  for (const auto& e : *entries) {
    // Eight bytes cover version, flags and the widest id. Children that are shorter or of another
    // type are copied unchanged.
    if (e.type == "infe" && e.end - e.content >= 8) {
      const std::uint8_t v = b[e.content];
      const std::uint32_t id = v >= 3 ? be32(b.data() + e.content + 4) : be16(b.data() + e.content + 4);
      if (removed.count(id)) continue;
    }
    kept.insert(kept.end(), b.begin() + e.start, b.begin() + e.end);
    ++count;
  }
  put(c, count, version == 0 ? 2 : 4);
  c.insert(c.end(), kept.begin(), kept.end());
  return boxed("iinf", c);
}

// iref without references from or to removed items.
std::optional<Bytes> filter_iref(ByteView b, const Box& box, const std::set<std::uint32_t>& removed) {
  if (box.end - box.content < 4) return std::nullopt;
  // Version 0 holds 2-byte item ids, later versions 4-byte ones; the same width is used for
  // writing.
  const unsigned id_size = b[box.content] == 0 ? 2 : 4;
  const auto refs = children(b, box.content + 4, box.end);
  if (!refs) return std::nullopt;
  Bytes c(b.begin() + box.content, b.begin() + box.content + 4);
  for (const auto& ref : *refs) {
    Reader r{b, ref.content, ref.end};
    const auto from = std::uint32_t(r.n(id_size));
    const auto count = r.n(2);
    std::vector<std::uint32_t> to;
    for (std::uint64_t i = 0; i < count && r.ok; ++i) to.push_back(std::uint32_t(r.n(id_size)));
    // Checked before the removal test, so a truncated reference fails the filter even if it would
    // have been dropped.
    if (!r.ok) return std::nullopt;
    if (removed.count(from)) continue;
    std::erase_if(to, [&](std::uint32_t id) { return removed.count(id) > 0; });
    // A reference from 1 to 2 and 3 becomes 1 to 2 when 3 is removed; with no target left the
    // whole reference goes.
    if (to.empty()) continue;
    Bytes content;
    put(content, from, id_size);
    put(content, to.size(), 2);
    for (auto id : to) put(content, id, id_size);
    const Bytes rebuilt = boxed(ref.type, content);
    c.insert(c.end(), rebuilt.begin(), rebuilt.end());
  }
  return boxed("iref", c);
}

// In gpsOnly: same-length edits of the EXIF and XMP items; answers the XMP items to drop.
std::optional<std::set<std::uint32_t>> edit_in_place(Bytes& out, const HeifMeta& meta, const Iloc& iloc) {
  // Expects item ranges already checked by the caller. On an empty result some items may already
  // be overwritten, so the caller must discard the buffer.
  std::set<std::uint32_t> drop;
  for (const auto& item : iloc.items) {
    const bool exif = std::count(meta.exif_items.begin(), meta.exif_items.end(), item.id) > 0;
    const bool xmp = std::count(meta.xmp_items.begin(), meta.xmp_items.end(), item.id) > 0;
    if (!exif && !xmp) continue;
    // An edit needs the item as one contiguous run in the file, so split items and other
    // construction methods are refused.
    if (item.method != 0 || item.extents.size() != 1) return std::nullopt;
    const std::uint64_t at = item.absolute(item.extents[0]), length = item.extents[0].length;
    if (!fits(at, length, out.size())) return std::nullopt;
    std::span<std::uint8_t> data(out.data() + at, length);
    if (exif && length >= 4) {
      // The item opens with a 4-byte offset counted from the byte after it: an offset of 6 puts
      // the TIFF data at 10. The sum is 64-bit so that a huge offset cannot wrap. If the "Exif"
      // marker itself stands at that place, it is stepped over too.
      std::uint64_t skip = 4 + std::uint64_t{be32(data.data())};
      if (skip > length) continue;
      if (equals_at(data, skip, std::string_view("Exif\0\0", 6))) skip += 6;
      const Bytes stripped = strip_tiff_gps(ByteView(data).subspan(skip));
      // Written back over the same bytes, so the stripped block must not be longer than its
      // source.
      std::copy(stripped.begin(), stripped.end(), data.begin() + skip);
    } else if (xmp && bytes_contain_gps(data)) {
      auto cleaned = strip_xmp_gps(data);
      if (!cleaned) {
        drop.insert(item.id);
        continue;
      }
      // Padding with spaces keeps the item's length, so "iloc" stays valid; XML allows white space
      // after the root element.
      cleaned->resize(length, ' ');
      std::copy(cleaned->begin(), cleaned->end(), data.begin());
    }
  }
  return drop;
}


// Size 4 accepts up to 0xFFFFFFFF, and size 0 accepts only the value 0. Eight is tested first
// because shifting a 64-bit value by 64 is undefined.
bool fits_field(std::uint64_t v, unsigned size) { return size >= 8 || v < (std::uint64_t{1} << (8 * size)); }

// The file with the removed items' data cut out of their "mdat" boxes, their entries gone from
// "iinf", "iloc" and "iref", and every kept location moved by what was cut before it.
Result<std::optional<Bytes>> rebuild_without_items(const Bytes& file, const std::vector<Box>& top, const Box& meta_box,
                                                   const std::vector<Box>& parts, const Box& iinf, const Box* iref,
                                                   Iloc iloc, const std::set<std::uint32_t>& removed) {
  const std::optional<Bytes> none;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cuts;
  std::vector<Item> kept;
  for (auto& item : iloc.items) {
    if (!removed.count(item.id)) {
      kept.push_back(std::move(item));
      continue;
    }
    // Cuts are file ranges, so a removed item stored by another method cannot be cut this way.
    if (item.method != 0) return none;
    for (const auto& e : item.extents)
      if (e.length) cuts.emplace_back(item.absolute(e), item.absolute(e) + e.length);
  }
  iloc.items = std::move(kept);
  // The caller has ruled out overlaps, so after sorting the cuts are disjoint and in file order,
  // as the copy loop at the end needs.
  std::sort(cuts.begin(), cuts.end());
  for (const auto& [from, to] : cuts) {
    // Cutting elsewhere would damage a box whose structure is not rewritten here.
    const bool in_mdat = std::any_of(top.begin(), top.end(), [&](const Box& b) {
      return b.type == "mdat" && b.content <= from && to <= b.end;
    });
    if (!in_mdat) return none;
  }
  const auto new_iinf = filter_iinf(file, iinf, removed);
  std::optional<Bytes> new_iref;
  if (iref) new_iref = filter_iref(file, *iref, removed);
  if (!new_iinf || (iref && !new_iref)) return none;
  // Version, flags and child order are kept; only "iinf", "iref" and "iloc" are swapped for their
  // new forms. It is called twice, first to measure and then with the final locations.
  auto build_meta = [&](const Bytes& iloc_box) {
    Bytes c(file.begin() + meta_box.content, file.begin() + meta_box.content + 4);
    for (const auto& p : parts) {
      const Bytes* replaced = p.start == iinf.start ? &*new_iinf
                              : (iref && p.start == iref->start) ? &*new_iref
                              : p.type == "iloc" ? &iloc_box : nullptr;
      if (replaced) c.insert(c.end(), replaced->begin(), replaced->end());
      else c.insert(c.end(), file.begin() + p.start, file.begin() + p.end);
    }
    return boxed("meta", c);
  };
  // The locations are still the old ones here, but only the size matters. A "meta" shrinking from
  // 500 to 440 bytes gives -60.
  const std::int64_t delta =
      std::int64_t(build_meta(boxed("iloc", write_iloc(iloc))).size()) - std::int64_t(meta_box.end - meta_box.start);
  // Maps an old file offset to its new place. With a delta of -60 and a cut from 1000 to 1200, old
  // offset 5000 behind "meta" becomes 5000 - 60 - 200 = 4740. Data inside "meta" itself is
  // refused, as its position there may change in other ways.
  auto moved = [&](std::uint64_t old) -> std::optional<std::uint64_t> {
    if (old >= meta_box.start && old < meta_box.end) return std::nullopt;
    std::int64_t shift = old >= meta_box.end ? delta : 0;
    for (const auto& [from, to] : cuts)
      if (to <= old) shift -= std::int64_t(to - from);
    if (shift < 0 && std::uint64_t(-shift) > old) return std::nullopt;
    return old + shift;
  };
  for (auto& item : iloc.items) {
    // Offsets of other construction methods do not count from the file start, so they stay as they
    // are.
    if (item.method != 0 || item.extents.empty()) continue;
    std::vector<std::uint64_t> now;
    for (const auto& e : item.extents) {
      const auto m = moved(item.absolute(e));
      if (!m) return none;
      now.push_back(*m);
    }
    // Without a base field the new absolute positions go straight into the extent offsets.
    if (iloc.base_size == 0) {
      if (iloc.offset_size == 0) return none;
      for (std::size_t i = 0; i < now.size(); ++i) item.extents[i].offset = now[i];
    } else {
      // One shift for the whole item: its extents stay where they were relative to the base.
      if (now[0] < item.extents[0].offset) return none;
      // Base 1000 with offsets 0 and 300, all moved by -200, gets base 800. If a cut lies between
      // the extents they move by different amounts, one base cannot serve both, and the rewrite is
      // given up.
      const std::uint64_t base = now[0] - item.extents[0].offset;
      for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != base + item.extents[i].offset) return none;
      item.base = base;
    }
    // Positions can also grow when the new "meta" is longer, so they are checked before put could
    // truncate them.
    if (!fits_field(item.base, iloc.base_size)) return none;
    for (const auto& e : item.extents)
      if (!fits_field(e.offset, iloc.offset_size)) return none;
  }
  const Bytes new_meta = build_meta(boxed("iloc", write_iloc(iloc)));
  Bytes out;
  out.reserve(file.size());
  for (const auto& box : top) {
    if (box.start == meta_box.start) {
      out.insert(out.end(), new_meta.begin(), new_meta.end());
      continue;
    }
    std::uint64_t cut_here = 0;
    for (const auto& [from, to] : cuts)
      if (box.content <= from && to <= box.end) cut_here += to - from;
    if (cut_here == 0) {
      out.insert(out.end(), file.begin() + box.start, file.begin() + box.end);
      continue;
    }
    const std::uint64_t size = box.end - box.start - cut_here;
    // The size form is kept: 1 means a 64-bit size follows, 0 means the box runs to the end. The
    // header thus keeps its length, which moved() assumes.
    const std::uint32_t size32 = be32(file.data() + box.start);
    if (size32 == 1) {
      put(out, 1, 4);
      out.insert(out.end(), box.type.begin(), box.type.end());
      put(out, size, 8);
    } else {
      put(out, size32 == 0 ? 0 : size, 4);
      out.insert(out.end(), box.type.begin(), box.type.end());
    }
    // Copies the stretches between the cuts, then the tail after the last one.
    std::uint64_t at = box.content;
    for (const auto& [from, to] : cuts) {
      if (from < box.content || to > box.end) continue;
      out.insert(out.end(), file.begin() + at, file.begin() + from);
      at = to;
    }
    out.insert(out.end(), file.begin() + at, file.begin() + box.end);
  }
  return std::optional<Bytes>{std::move(out)};
}

}  // namespace

Result<std::optional<Bytes>> heic_without_metadata(ByteView file, bool gps_only) {
  const HeifMeta meta = read_heif_meta(file);
  const auto top = children(file, 0, file.size());
  if (!top) return std::optional<Bytes>{};
  const Box* meta_box = nullptr;
  for (const auto& box : *top) {
    if (box.type == "moov") return std::optional<Bytes>{};  // sequences carry absolute offsets elsewhere
    if (box.type == "meta") {
      // With two "meta" boxes the item ids could not be tied to a single "iloc".
      if (meta_box) return std::optional<Bytes>{};
      meta_box = &box;
    }
  }
  if (!meta_box || meta_box->end - meta_box->content < 4) return std::optional<Bytes>{};
  const auto parts = children(file, meta_box->content + 4, meta_box->end);
  if (!parts) return std::optional<Bytes>{};
  const Box *iinf = nullptr, *iloc_box = nullptr, *iref = nullptr;
  for (const auto& p : *parts) {
    if (p.type == "iinf") iinf = &p;
    if (p.type == "iloc") iloc_box = &p;
    if (p.type == "iref") iref = &p;
  }
  if (!iinf || !iloc_box) return std::optional<Bytes>{};
  auto iloc = parse_iloc(file, *iloc_box);
  if (!iloc) return std::optional<Bytes>{};

  // Extents of file-offset items must not overlap: such a file cannot be rewritten safely.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const auto& item : iloc->items)
    if (item.method == 0)
      for (const auto& e : item.extents) {
        // The wrap test must come first, since absolute() adds without checking.
        if (item.base > UINT64_MAX - e.offset || !fits(item.absolute(e), e.length, file.size()))
          return fail("invalid HEIF item location");
        ranges.emplace_back(item.absolute(e), item.absolute(e) + e.length);
      }
  // Once sorted by start, comparing neighbours finds any overlap; ranges that only touch are fine.
  // An overlap would let the removal of one item cut into another's data.
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) return fail("overlapping HEIF item locations");

  Bytes out(file.begin(), file.end());
  std::set<std::uint32_t> removed;
  if (gps_only) {
    auto drop = edit_in_place(out, meta, *iloc);
    if (!drop) return std::optional<Bytes>{};
    removed = std::move(*drop);
    // Every edit kept its length, so the copy is complete and no box needs rebuilding.
    if (removed.empty()) return std::optional<Bytes>{std::move(out)};
  } else {
    removed.insert(meta.exif_items.begin(), meta.exif_items.end());
    removed.insert(meta.xmp_items.begin(), meta.xmp_items.end());
  }
  // The box positions were taken from the input but hold for the edited copy too, because it has
  // the same length and layout.
  return rebuild_without_items(out, *top, *meta_box, *parts, *iinf, iref, *iloc, removed);
}

}  // namespace velmora::metadata
