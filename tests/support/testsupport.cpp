/*
 * Runs built programs in child processes and builds, writes and reads back the fixture files they
 * work on. A run forks, points the child's standard descriptors at files in a private temporary
 * directory, executes the program and, once it has ended, reads those files back into the result;
 * the usage and file-name checks are loops over such runs. The picture helpers share one in-memory
 * form with blue first, which the IMG code stores as it is and the PPM code reverses. The byte
 * helpers index without bounds checks, so callers make sure of the size first.
 */
#include "testsupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#ifndef VYN_BIN_DIR
#define VYN_BIN_DIR "."
#endif
#ifndef VYN_TOOLS_DIR
#define VYN_TOOLS_DIR "."
#endif

extern char **environ;

namespace vyntest {

// mkdtemp replaces the six X characters in place, so the template is copied into a writable buffer
// with its own terminating zero. An empty TMPDIR counts as unset. After a failure the path is
// plain "/tmp", which a successful call cannot yield, and the destructor relies on that
// difference.
TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vyntest.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    path_ = "/tmp";
    return;
  }
  path_ = buf.data();
}

// The bare "/tmp" of a failed constructor must be left alone, or the shared directory would be
// emptied. File system errors go into ec and are dropped, because an exception leaving a
// destructor would end the test program.
TempDir::~TempDir() {
  if (path_ == "/tmp") return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string &name) const { return path_ + "/" + name; }

std::string Bin(const std::string &name) {
  // The prefix "tools/" is six characters long, so "tools/img2ppm" becomes VYN_TOOLS_DIR followed
  // by "/img2ppm".
  if (name.rfind("tools/", 0) == 0) return std::string(VYN_TOOLS_DIR) + "/" + name.substr(6);
  return std::string(VYN_BIN_DIR) + "/" + name;
}

namespace {

// Gives an empty string when the file cannot be opened, which is how a capture file that was never
// created reads.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

RunResult RunProgram(const std::string &program, const std::vector<std::string> &args,
              const std::string &cwd, const std::string &stdin_text,
              const std::vector<std::string> &extra_env, const RunStreams &streams) {
  RunResult r;
  // Captures live outside the working directory so programs never see them.
  TempDir cap;
  const std::string in_path = cap.file("stdin"), out_path = cap.file("stdout"),
                    err_path = cap.file("stderr");
  {
    std::ofstream in(in_path, std::ios::binary);
    in << stdin_text;
  }
  std::vector<std::string> argv_s;
  argv_s.push_back(program);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The pointers refer to the characters inside argv_s, so they are taken only after the last
  // insertion: a growing vector moves its strings and would leave earlier pointers dangling. The
  // environment below is built in the same order for the same reason.
  std::vector<char *> argv;
  for (auto &a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A sanitizer report from a child ends it with SIGABRT, which the test
  // sees as a status of 134.  Records still open at exit are released by
  // the file modules, so leaks are reported too.
  std::vector<std::string> env_s;
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // An inherited entry is dropped so that the one added below is not a second definition of the
    // same name.
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) continue;
    env_s.push_back(std::move(entry));
  }
  env_s.emplace_back("ASAN_OPTIONS=detect_leaks=1:abort_on_error=1");
  env_s.insert(env_s.end(), extra_env.begin(), extra_env.end());
  std::vector<char *> envp;
  for (auto &e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Output still buffered in this process is written before the fork, so the child does not
  // inherit a copy of it.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    // The result keeps its initial status of -1, a value no finished program can give.
    ADD_FAILURE() << "fork failed";
    return r;
  }
  if (pid == 0) {
    const int fin = open(in_path.c_str(), O_RDONLY);
    // A file named by the caller is opened without O_CREAT, so it must exist already. The capture
    // file is then never created and the captured output stays empty.
    const int fout = streams.stdout_path.empty()
                         ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                         : open(streams.stdout_path.c_str(), O_WRONLY);
    const int ferr = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are opened before chdir, so relative paths to them still mean the test's own
    // directory, while a relative program path is looked up from cwd. Failed setup leaves with
    // 127, the same status as a failed execve. _exit skips the exit handlers and stream flushing
    // that belong to the parent.
    if (fin < 0 || fout < 0 || ferr < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(fin, 0);
    dup2(fout, 1);
    dup2(ferr, 2);
    // The descriptors opened here stay out of the way: close-on-exec.
    for (int fd : {fin, fout, ferr})
      if (fd > 2) fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (streams.file_size_limit >= 0) {
      // Writes past the limit fail with EFBIG, as on a full disk, instead of
      // ending the program with SIGXFSZ.
      signal(SIGXFSZ, SIG_IGN);
      // The limit covers regular files the child writes, the captures of its output included. An
      // ignored signal stays ignored across execve, so the program itself sees the failing write.
      const rlim_t limit = static_cast<rlim_t>(streams.file_size_limit);
      const struct rlimit rl = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (streams.modes_bind) {
      // Root keeps its uid but loses the capabilities that override file
      // modes, for good: they leave the bounding set before exec.  Anyone
      // else has nothing to lose.
      const bool dropped = prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                           prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
      // Dropping needs a privilege that ordinary users lack, so their failure is accepted; root
      // must not go on, since file modes would not bind it.
      if (!dropped && geteuid() == 0) _exit(127);
    }
    // Closing comes last, after dup2 has filled these numbers. The program then starts with the
    // descriptor free, and its next open takes the lowest free number.
    if (streams.close_stdin) close(0);
    if (streams.close_stdout) close(1);
    if (streams.close_stderr) close(2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int st = 0;
  // An interrupted wait is retried, so st holds the child's real end before it is examined.
  while (waitpid(pid, &st, 0) < 0) {
  }
  if (WIFEXITED(st))
    r.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st)) {
    r.signal = WTERMSIG(st);
    // Follows the shell's convention: signal 11 gives 139. The signal field tells this apart from
    // a program that exits with 139 itself.
    r.status = 128 + r.signal;
  }
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

void ExpectUsage(const std::string &program, const std::vector<std::vector<std::string>> &arg_lists,
                 const std::string &usage, const std::string &cwd) {
  for (const auto &args : arg_lists) {
    const RunResult r = RunProgram(program, args, cwd);
    // Only the low 8 bits of an exit status reach the parent, so a program that ends with -1 is
    // seen as 255.
    EXPECT_EQ(r.status, 255) << program << " with " << args.size() << " words";
    EXPECT_EQ(r.out, usage) << program << " with " << args.size() << " words";
  }
}

void ExpectNameCases(const std::string &program, const std::vector<NameCase> &cases,
                     const std::function<void(const std::string &path)> &make_input,
                     const std::function<void(const NameCase &, const RunResult &)> &check) {
  for (const NameCase &c : cases) {
    // A new directory per case keeps an output left by an earlier case from satisfying the
    // existence check.
    TempDir dir;
    make_input(dir.file(c.input));
    const RunResult r = RunProgram(program, c.args, dir.path());
    EXPECT_EQ(r.status, 0) << program << " " << c.input << r.out << r.err;
    EXPECT_TRUE(FileExists(dir.file(c.output))) << program << " " << c.input << " -> " << c.output
                                                << r.out;
    if (check) check(c, r);
  }
}

// Fewer than 8 bits wait in acc between codes, so widths up to 25 fit its 32 bits. Each code must
// fit its width, or its high bits would run into the next code. For example (4, 3), (1, 3), (5, 3)
// gather as 4 + 8 + 320 = 332 in 9 bits, giving the bytes 0x4C and 0x01.
std::vector<std::uint8_t> PackCodes(const std::vector<std::pair<int, int>> &codes) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int n = 0;
  for (const auto &[code, width] : codes) {
    acc |= static_cast<std::uint32_t>(code) << n;
    n += width;
    for (; n >= 8; n -= 8, acc >>= 8) out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
  }
  if (n > 0) out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
  return out;
}

std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string &path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // missing; directories count too.
  return lstat(path.c_str(), &st) == 0;
}

// The bytes are widened to int before shifting, so the result is 0 to 65535 and never negative.
int Get16le(const Bytes &b, std::size_t off) { return b[off] | b[off + 1] << 8; }

int Get16be(const Bytes &b, std::size_t off) { return b[off] << 8 | b[off + 1]; }

void Put16le(Bytes *b, std::size_t off, int v) {
  (*b)[off] = static_cast<std::uint8_t>(v);
  (*b)[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Append16le(Bytes *b, int v) {
  b->push_back(static_cast<std::uint8_t>(v));
  b->push_back(static_cast<std::uint8_t>(v >> 8));
}

void Append16be(Bytes *b, int v) {
  b->push_back(static_cast<std::uint8_t>(v >> 8));
  b->push_back(static_cast<std::uint8_t>(v));
}

Picture GrayPicture(int w, int h, std::uint8_t v) {
  return MakePicture(w, h, [v](int, int) { return Px{v, v, v}; });
}

Picture RandomPicture(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  return MakePicture(w, h, [&](int, int) {
    // Braces fix the evaluation order from left to right, so a seed gives the same three bytes to
    // the same pixel everywhere; function arguments would not promise that.
    return Px{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
              static_cast<std::uint8_t>(rng())};
  });
}

std::vector<std::uint8_t> EncodeImg(const Picture &pic) {
  std::vector<std::uint8_t> b;
  for (int v : {pic.width, pic.height, 0, pic.height, 24}) Append16be(&b, v);
  for (int y = 0; y < pic.height; ++y) {
    int x = 0;
    while (x < pic.width) {
      const Px v = pic.at(x, y);
      // Runs end with the row, so each row can be decoded by itself. A one-colour row of 300
      // pixels becomes a run of 254 and one of 46.
      int run = 1;
      while (x + run < pic.width && run < 254 && pic.at(x + run, y) == v) ++run;
      b.push_back(static_cast<std::uint8_t>(run));
      b.push_back(v.b0);
      b.push_back(v.b1);
      b.push_back(v.b2);
      x += run;
    }
  }
  return b;
}

void WriteImg(const std::string &path, const Picture &pic) { WriteBytes(path, EncodeImg(pic)); }

bool DecodeImg(const std::vector<std::uint8_t> &bytes, Picture *pic) {
  if (bytes.size() < 10) return false;
  pic->width = Get16be(bytes, 0);
  pic->height = Get16be(bytes, 2);
  const int stored = Get16be(bytes, 6);
  pic->pixels.assign(static_cast<std::size_t>(pic->width) * pic->height, Px{0, 0, 0});
  std::size_t pos = 10;
  for (int y = 0; y < stored; ++y) {
    int x = 0;
    while (x < pic->width) {
      // A run of zero pixels uses up four bytes without advancing x, so the loop still ends when
      // the data runs out. A run longer than the rest of the row is cut at the width. On this
      // failure pic keeps its new size and the rows decoded so far.
      if (pos + 4 > bytes.size()) return false;
      const int n = bytes[pos];
      const Px v{bytes[pos + 1], bytes[pos + 2], bytes[pos + 3]};
      pos += 4;
      for (int i = 0; i < n && x < pic->width; ++i, ++x)
        if (y < pic->height) pic->at(x, y) = v;
    }
  }
  return true;
}

Picture ReadImg(const std::string &path) {
  Picture pic;
  // The expectation does not stop the test, so the caller may get an empty or partly filled
  // picture.
  EXPECT_TRUE(DecodeImg(ReadBytes(path), &pic)) << "cannot decode " << path;
  return pic;
}

void WritePpm(const std::string &path, const Picture &pic) {
  std::vector<std::uint8_t> b;
  const std::string head =
      "P6\n" + std::to_string(pic.width) + " " + std::to_string(pic.height) + "\n255\n";
  b.assign(head.begin(), head.end());
  for (const Px &p : pic.pixels) {
    b.push_back(p.b2);
    b.push_back(p.b1);
    b.push_back(p.b0);
  }
  WriteBytes(path, b);
}

bool ReadPpm(const std::string &path, Picture *pic) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  std::size_t pos = 0;
  // Skips white space and comment lines up to the next decimal number, leaving pos on the first
  // byte after its digits.
  auto token = [&](long *v) {
    for (;;) {
      while (pos < b.size() && std::isspace(b[pos])) ++pos;
      if (pos < b.size() && b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    if (pos >= b.size() || !std::isdigit(b[pos])) return false;
    *v = 0;
    while (pos < b.size() && std::isdigit(b[pos])) *v = *v * 10 + (b[pos++] - '0');
    return true;
  };
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return false;
  pos = 2;
  long w = 0, h = 0, m = 0;
  if (!token(&w) || !token(&h) || !token(&m) || m != 255) return false;
  // Exactly one byte separates the maximum value from the pixels. Skipping more white space here
  // would swallow pixel bytes such as 10 or 32.
  ++pos;
  if (b.size() < pos + static_cast<std::size_t>(w * h * 3)) return false;
  pic->width = static_cast<int>(w);
  pic->height = static_cast<int>(h);
  pic->pixels.resize(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < pic->pixels.size(); ++i, pos += 3)
    pic->pixels[i] = Px{b[pos + 2], b[pos + 1], b[pos]};
  return true;
}

Bytes MakePcx(int w, int h, const Bytes &data, const PcxOptions &opt) {
  Bytes f(128, 0);
  f[0] = 10;
  f[1] = static_cast<std::uint8_t>(opt.version);
  f[2] = 1;
  f[3] = 8;
  Put16le(&f, 4, opt.xmin);
  Put16le(&f, 6, opt.ymin);
  // The window's last column and row are inclusive: xmin 10 with a width of 320 gives 329.
  Put16le(&f, 8, opt.xmin + w - 1);
  Put16le(&f, 10, opt.ymin + h - 1);
  Put16le(&f, 12, w);
  Put16le(&f, 14, h);
  f[65] = 1;
  Put16le(&f, 66, opt.bytes_per_line < 0 ? w : opt.bytes_per_line);
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(12);
  if (!opt.palette.empty()) {
    f.insert(f.end(), opt.palette.begin(), opt.palette.end());
  } else {
    for (int i = 0; i < 256; ++i) {
      f.push_back(static_cast<std::uint8_t>(i));
      // The product keeps its low 8 bits, so entry 200 stores 400 - 256 = 144.
      f.push_back(static_cast<std::uint8_t>(2 * i));
      f.push_back(static_cast<std::uint8_t>(255 - i));
    }
  }
  return f;
}

Bytes PcxIndexBytes(const std::vector<int> &indices) {
  Bytes b;
  for (int v : indices) {
    // A byte with both top bits set is a run count in PCX, so such an index needs a count of one
    // before it: 0xC5 becomes 0xC1 0xC5, while 0x3F stays a single byte.
    if (v >= 0xC0) b.push_back(0xC1);
    b.push_back(static_cast<std::uint8_t>(v));
  }
  return b;
}

}  // namespace vyntest

namespace vyntest {

Picture CoordPicture(int width, int height) {
  return MakePicture(width, height, [](int x, int y) {
    // Pixel (20, 3) gets 16 * 20 + 3 = 323, stored as 67.
    return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
              static_cast<std::uint8_t>(16 * x + y)};
  });
}

}  // namespace vyntest
