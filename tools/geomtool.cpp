// geomtool: runs one routine of the geometry module on one IMG file, so the
// routines no program calls can be run and checked from outside.
//   geomtool flip-h IN OUT
//   geomtool flip-v IN OUT
//   geomtool halve LROWS LCOLS IN OUT
//   geomtool double LROWS LCOLS IN OUT
//   geomtool translate DX DY WRAP IN OUT
//   geomtool crop BX BY EX EY IN OUT
//   geomtool rotate ANGLE INTERP ASPECT XPIXELS YPIXELS IN OUT
// Flags are 0 or 1, ANGLE is in degrees as strtod reads it, the other
// numbers are integers as atol reads them (saturated).  The output starts
// with the input's size, which the flips and the translation keep; the
// routine prints its progress, and a failure is reported on standard error.
// Exit status 0 on success, the routine's result code when it fails, 255
// after the usage text or when a file cannot be opened or created.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "vyn_frame.h"
#include "vyn_geom.h"
#include "vyn_img.h"
#include "vyn_util.h"

namespace {

/// One command: its word, the words it takes before the file names and the
/// routine's name for the error line.
struct Command {
  const char *word;
  int nparams;
  const char *routine;
};

const Command kCommands[] = {
    {"flip-h", 0, "vyn_proc_FlipHorizontal"}, {"flip-v", 0, "vyn_proc_FlipVertical"},
    {"halve", 2, "vyn_proc_HalveSize"},       {"double", 2, "vyn_proc_DoubleSize"},
    {"translate", 3, "vyn_proc_Translate"},   {"crop", 4, "vyn_proc_Crop"},
    {"rotate", 5, "vyn_proc_Rotate"},
};

int usage() {
  std::fprintf(stderr,
               "usage: geomtool flip-h IN OUT\n"
               "       geomtool flip-v IN OUT\n"
               "       geomtool halve LROWS LCOLS IN OUT\n"
               "       geomtool double LROWS LCOLS IN OUT\n"
               "       geomtool translate DX DY WRAP IN OUT\n"
               "       geomtool crop BX BY EX EY IN OUT\n"
               "       geomtool rotate ANGLE INTERP ASPECT XPIXELS YPIXELS IN OUT\n"
               "  (flags are 0 or 1)\n");
  return 255;
}

/// The parameter words of a command, read.
struct Params {
  std::int32_t n[4] = {0, 0, 0, 0};  ///< the integers, in order
  vyn_Boolean flag[2] = {FALSE, FALSE};
  float angle = 0.0f;
};

/// A flag word: "0" or "1" only.
bool parse_flag(const char *word, vyn_Boolean *flag) {
  if (std::strcmp(word, "0") != 0 && std::strcmp(word, "1") != 0) return false;
  *flag = word[0] == '1' ? TRUE : FALSE;
  return true;
}

/// An angle as strtod reads it, as float32; values beyond float32 become
/// infinities (which the rotation refuses) rather than undefined conversions.
float parse_angle(const char *word) {
  const double d = vyn_atof(word);
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(d) > std::numeric_limits<float>::max())
    return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

/// Reads the parameter words p of the command; false when a flag word is
/// neither 0 nor 1.
bool parse_params(const std::string &word, char **p, Params *out) {
  if (word == "halve" || word == "double")
    return parse_flag(p[0], &out->flag[0]) && parse_flag(p[1], &out->flag[1]);
  if (word == "translate") {
    out->n[0] = vyn_atol(p[0]);
    out->n[1] = vyn_atol(p[1]);
    return parse_flag(p[2], &out->flag[0]);
  }
  if (word == "crop") {
    for (int i = 0; i < 4; ++i) out->n[i] = vyn_atol(p[i]);
    return true;
  }
  if (word == "rotate") {
    out->angle = parse_angle(p[0]);
    out->n[0] = vyn_atol(p[3]);
    out->n[1] = vyn_atol(p[4]);
    return parse_flag(p[1], &out->flag[0]) && parse_flag(p[2], &out->flag[1]);
  }
  return true;
}

/// Runs the command's routine once on the open files.
vyn_file_Error run(const std::string &word, const Params &a, vyn_IMG_File *in, vyn_IMG_File *out) {
  if (word == "flip-h") return vyn_proc_FlipHorizontal(in, out);
  if (word == "flip-v") return vyn_proc_FlipVertical(in, out);
  if (word == "halve") return vyn_proc_HalveSize(in, out, a.flag[0], a.flag[1]);
  if (word == "double") return vyn_proc_DoubleSize(in, out, a.flag[0], a.flag[1]);
  if (word == "translate") return vyn_proc_Translate(in, out, a.n[0], a.n[1], a.flag[0]);
  if (word == "crop") return vyn_proc_Crop(in, out, a.n[0], a.n[1], a.n[2], a.n[3]);
  return vyn_proc_Rotate(in, out, a.angle, a.flag[0], a.flag[1], a.n[0], a.n[1]);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) return usage();
  const Command *cmd = nullptr;
  for (const Command &c : kCommands)
    if (std::strcmp(argv[1], c.word) == 0) cmd = &c;
  Params params;
  if (cmd == nullptr || argc != 4 + cmd->nparams || !parse_params(cmd->word, argv + 2, &params))
    return usage();
  const char *inname = argv[argc - 2];
  const char *outname = argv[argc - 1];

  vyn_IMG_File *in = vyn_IMG_FileOpen(inname, "rb");
  if (in == nullptr) return 255;
  vyn_IMG_File *out = vyn_frame_CreateOutput(
      {in->fp}, vyn_IMG_FileName(outname), [&] { return vyn_IMG_FileOpen(outname, "wb"); });
  if (out == nullptr) {
    vyn_IMG_FileClose(in);
    return 255;
  }
  out->isizex = in->isizex;
  out->isizey = in->isizey;

  const vyn_file_Error err = run(cmd->word, params, in, out);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, cmd->routine, err);
  }
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return err;
}
