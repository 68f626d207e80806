// nuwrite-jbig2 -p FILE.pbm: writes the lossless JBIG2 page of a binary PBM
// file to standard output, in the form PDF embeds.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "encoder.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "-p") != 0) {
    std::fprintf(stderr, "usage: nuwrite-jbig2 -p FILE.pbm\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "nuwrite-jbig2: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nuwrite_jbig2::Bitmap img;
  std::string error;
  if (!nuwrite_jbig2::read_pbm(bytes, img, error)) {
    std::fprintf(stderr, "nuwrite-jbig2: %s\n", error.c_str());
    return 1;
  }
  std::string page = nuwrite_jbig2::encode_page(img);
  if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}
