// A mutation fuzzer for the parsers of untrusted files: takes seed files, mutates them (bit
// flips, byte runs, interesting values, cuts, duplicated and dropped spans, splices of two
// seeds) and feeds each result to one target. Built with the sanitizers, a fault stops the run
// with the sanitizer's report; the input that caused it is written first, so it can be replayed.
//
//   velmora-fuzz TARGET SEED... [--runs N] [--seed S] [--crash-dir DIR]
//   velmora-fuzz TARGET --replay FILE
//   velmora-fuzz --list
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tools/fuzz/targets.h"

namespace fs = std::filesystem;
using velmora::imaging::Bytes;

namespace {

Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  Bytes mutate(const Bytes& seed, const Bytes& other) {
    Bytes out = seed;
    const int steps = 1 + static_cast<int>(below(4));
    for (int i = 0; i < steps; ++i) step(out, other);
    return out;
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  void step(Bytes& b, const Bytes& other) {
    static constexpr std::uint32_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                                     0x10000, 0x7fffffff, 0x80000000, 0xffffffff};
    if (b.empty()) {
      b.push_back(static_cast<std::uint8_t>(below(256)));
      return;
    }
    const std::size_t at = below(b.size());
    switch (below(8)) {
      case 0: b[at] ^= static_cast<std::uint8_t>(1u << below(8)); break;
      case 1: b[at] = static_cast<std::uint8_t>(below(256)); break;
      case 2: {  // an interesting value, either byte order
        const std::uint32_t v = kInteresting[below(std::size(kInteresting))];
        const bool big = below(2) == 0;
        for (std::size_t k = 0; k < 4 && at + k < b.size(); ++k)
          b[at + k] = static_cast<std::uint8_t>(big ? v >> (24 - 8 * k) : v >> (8 * k));
        break;
      }
      case 3: b.resize(at); break;  // cut short
      case 4: {                     // a span dropped
        const std::size_t n = std::min(b.size() - at, 1 + below(64));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      case 5: {  // a span repeated
        const std::size_t n = std::min(b.size() - at, 1 + below(64));
        Bytes span(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size())), span.begin(), span.end());
        break;
      }
      case 6: {  // a run of one byte
        const std::size_t n = std::min(b.size() - at, 1 + below(32));
        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), n, static_cast<std::uint8_t>(below(2) ? 0xff : 0));
        break;
      }
      default: {  // the tail of another seed spliced in
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        b.resize(at);
        b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
    }
  }

  std::mt19937_64 random_;
};

int usage() {
  std::cerr << "usage: velmora-fuzz TARGET SEED... [--runs N] [--seed S] [--crash-dir DIR]\n"
               "       velmora-fuzz TARGET --replay FILE\n"
               "       velmora-fuzz --list\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--list") {
    for (const auto& t : velmora::fuzz::targets()) std::cout << t.name << "\n";
    return 0;
  }
  if (args.size() < 2) return usage();
  const velmora::fuzz::Target* target = nullptr;
  for (const auto& t : velmora::fuzz::targets())
    if (t.name == args[0]) target = &t;
  if (!target) return usage();

  std::uint64_t runs = 10000, seed = 1;
  fs::path crash_dir = ".";
  std::vector<Bytes> seeds;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--replay" && i + 1 < args.size()) {
      target->run(read_file(args[++i]));
      return 0;
    }
    if (args[i] == "--runs" && i + 1 < args.size()) runs = std::strtoull(args[++i].c_str(), nullptr, 10);
    else if (args[i] == "--seed" && i + 1 < args.size()) seed = std::strtoull(args[++i].c_str(), nullptr, 10);
    else if (args[i] == "--crash-dir" && i + 1 < args.size()) crash_dir = args[++i];
    else seeds.push_back(read_file(args[i]));
  }
  if (seeds.empty()) return usage();

  Mutator mutator(seed);
  const fs::path current = crash_dir / ("fuzz-" + std::string(target->name) + "-current.bin");
  for (std::uint64_t run = 0; run < runs; ++run) {
    const Bytes& base = seeds[run % seeds.size()];
    const Bytes& other = seeds[(run * 7 + 3) % seeds.size()];
    const Bytes input = mutator.mutate(base, other);
    // Written before the run: after a sanitizer abort this file is the input that caused it.
    write_file(current, input);
    target->run(input);
  }
  std::error_code ec;
  fs::remove(current, ec);
  std::cout << target->name << ": " << runs << " inputs, no fault\n";
  return 0;
}
