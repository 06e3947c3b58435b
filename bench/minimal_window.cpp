// The least a program of this kind does at start: a Qt Widgets application
// that decodes the three icon sheets of a game folder with libspng, each
// whole into 8-bit RGBA, and shows one empty window of the editor's size. It
// ends in order on SIGTERM, as the editor does. The yardstick of the editor's
// start-up (bench/startup).
//
//   minimal_window GAME_FOLDER
#include <signal.h>
#include <spng.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

namespace {

int SignalSockets[2];

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(SignalSockets[1], &byte, 1);
}

bool DecodeSheet(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_file(ctx, f);
  std::size_t size = 0;
  bool decoded = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == SPNG_OK;
  const auto image = std::make_unique_for_overwrite<unsigned char[]>(decoded ? size : 0);
  decoded = decoded && spng_decode_image(ctx, image.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == SPNG_OK;
  spng_ctx_free(ctx);
  std::fclose(f);
  return decoded;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: minimal_window GAME_FOLDER\n");
    return 2;
  }
  const std::string sgui = std::string(argv[1]) + "/interface/SGUI/";
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) return 1;
  signal(SIGTERM, OnTerminate);

  QApplication app(argc, argv);
  QSocketNotifier notifier(SignalSockets[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QApplication::quit);

  for (const char* faction : {"Amer", "Arab", "Rus"})
    if (!DecodeSheet(sgui + faction + "/buttons.png")) {
      std::fprintf(stderr, "minimal_window: cannot decode the %s sheet\n", faction);
      return 1;
    }

  QWidget window;
  window.resize(1126, 618);  // the editor window's size
  window.show();
  return app.exec();
}
