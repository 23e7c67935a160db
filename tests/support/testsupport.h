// Helpers for the toolkit's tests: temporary working directories, running a
// built program and capturing what it printed, byte-order access, and
// fixtures: pictures (from pixel tables or random), IMG and PPM files, PCX files.
#ifndef VYN_TESTSUPPORT_H
#define VYN_TESTSUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vyntest {

/// A fresh directory under $TMPDIR, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  /// path() + "/" + name
  std::string file(const std::string &name) const;

 private:
  std::string path_;
};

/// What a program run left behind.
struct RunResult {
  int status = -1;   ///< exit status 0..255, or 128 + signal number
  int signal = 0;    ///< the signal that ended the program, 0 when it exited
  std::string out;   ///< everything written on standard output
  std::string err;   ///< everything written on standard error
};

/// How a run's standard descriptors are set up besides the captures.
struct RunStreams {
  bool close_stdin = false;   ///< descriptor 0 closed when the program starts
  bool close_stdout = false;  ///< descriptor 1 closed (nothing is captured)
  bool close_stderr = false;  ///< descriptor 2 closed (nothing is captured)
  std::string stdout_path;    ///< not empty: standard output opened on this file (e.g. /dev/full)
  long file_size_limit = -1;  ///< 0 or more: no file grows past this many bytes (a full disk)
  bool modes_bind = false;    ///< modes hold for root too: a read-only file cannot be written
};

/// Full path of a built program ("monotone") or test tool ("tools/img2ppm").
std::string Bin(const std::string &name);

/// Runs program (a path) with args in working directory cwd.  Standard input
/// reads stdin_text (empty: end of input at once).  extra_env entries are added
/// to the environment as NAME=VALUE.  streams may close descriptors or send
/// standard output elsewhere.
RunResult RunProgram(const std::string &program, const std::vector<std::string> &args,
              const std::string &cwd, const std::string &stdin_text = "",
              const std::vector<std::string> &extra_env = {}, const RunStreams &streams = {});

/// Runs program in cwd once with each argument list and expects exit status
/// 255 with exactly usage on standard output.
void ExpectUsage(const std::string &program, const std::vector<std::vector<std::string>> &arg_lists,
                 const std::string &usage, const std::string &cwd);

/// One case of a program's file-name rule: the words given, the input file
/// they must find and the output file the run must create.
struct NameCase {
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

/// Runs program once per case, each in a fresh directory holding only the
/// input (make_input writes it at the path given), and expects exit status 0
/// and the output file to exist.  check, when given, sees every run too.
void ExpectNameCases(const std::string &program, const std::vector<NameCase> &cases,
                     const std::function<void(const std::string &path)> &make_input,
                     const std::function<void(const NameCase &, const RunResult &)> &check = {});

/// Variable-width codes, given as (code, width in bits) pairs, packed least
/// significant bit first as a GIF image's LZW data stores them (before it is
/// cut into sub-blocks); a last partial byte is padded with zero bits.
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<int, int>> &codes);

/// Bytes of a file or a fixture.
using Bytes = std::vector<std::uint8_t>;

/// 16-bit words in bytes: little-endian (PCX, GIF, TGA) or big-endian (IMG),
/// read at off, stored at off, or appended.
int Get16le(const Bytes &b, std::size_t off);
int Get16be(const Bytes &b, std::size_t off);
void Put16le(Bytes *b, std::size_t off, int v);
void Append16le(Bytes *b, int v);
void Append16be(Bytes *b, int v);

/// Whole file as bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
bool FileExists(const std::string &path);

/// A pixel as the tests spell it: blue, green, red (IMG byte order).
struct Px {
  std::uint8_t b0, b1, b2;
  bool operator==(const Px &) const = default;
  /// Byte b (0, 1, 2) of the pixel.
  std::uint8_t &operator[](int b) { return b == 0 ? b0 : b == 1 ? b1 : b2; }
  std::uint8_t operator[](int b) const { return b == 0 ? b0 : b == 1 ? b1 : b2; }
};

/// A whole picture: width, height and rows of pixels, row 0 first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Px> pixels;  ///< width * height, row-major
  Px &at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Px &at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Picture &) const = default;
};

/// Picture of the given size with every pixel from fn(x, y).
template <class Fn>
Picture MakePicture(int width, int height, Fn fn) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(fn(x, y));
  return p;
}

/// Picture of the given size in which every byte is v.
Picture GrayPicture(int w, int h, std::uint8_t v);

/// Picture of the given size with every byte drawn from std::mt19937(seed).
Picture RandomPicture(int w, int h, unsigned seed);

/// IMG bytes the toolkit's writer produces for pic (greedy runs of up to 254).
std::vector<std::uint8_t> EncodeImg(const Picture &pic);

/// Writes pic as an IMG file (independent of the library's writer).
void WriteImg(const std::string &path, const Picture &pic);

/// Decodes IMG bytes independently of the library; false on a malformed or
/// short file.  Lines beyond the stored count are left zero.
bool DecodeImg(const std::vector<std::uint8_t> &bytes, Picture *pic);

/// The stored-line count in the header of IMG bytes.
inline int StoredLines(const Bytes &img) { return Get16be(img, 6); }

/// Reads an IMG file with DecodeImg; fails the current test on error.
Picture ReadImg(const std::string &path);

/// Writes / reads a binary PPM (P6) with RGB byte order.
void WritePpm(const std::string &path, const Picture &pic);
bool ReadPpm(const std::string &path, Picture *pic);

/// What MakePcx may be told besides the size and the line bytes.
struct PcxOptions {
  int bytes_per_line = -1;  ///< -1: the width
  int xmin = 0, ymin = 0;   ///< origin of the picture window
  int version = 5;          ///< header byte 1
  Bytes palette = {};       ///< the 768 palette bytes; empty: entry i is (i, 2i, 255 - i)
};

/// A 256-colour PCX file: the 128-byte header (one plane of 8 bits, the
/// window from (xmin, ymin) to (xmin + w - 1, ymin + h - 1), w and h as the
/// resolution), the line bytes as given (already run-length coded), then
/// the byte 12 and the palette.
Bytes MakePcx(int w, int h, const Bytes &data, const PcxOptions &opt = {});

/// Line bytes that store the palette indices one by one: an index of 0xC0 or
/// above as a run of one.
Bytes PcxIndexBytes(const std::vector<int> &indices);

}  // namespace vyntest

namespace vyntest {

/// The coordinate-coded picture: pixel (x, y) is (x, y, 16x + y), each byte
/// its low 8 bits, so swapped axes, off-by-one and mirrored results show.
Picture CoordPicture(int width, int height);

}  // namespace vyntest

#endif
