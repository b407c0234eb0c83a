// Test tool: serves folders over HTTP on 127.0.0.1 at a free port, for the scenarios
// that fetch the cross-promotion catalogue (started and stopped by a ctest fixture).
// usage: tr_test_serve_folders PORT_FILE SECONDS /PREFIX=FOLDER...
// Writes the port to PORT_FILE once it serves, and stops by itself after SECONDS.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tr_test_serve_folders PORT_FILE SECONDS /PREFIX=FOLDER...\n";
    return 2;
  }
  httplib::Server server;
  for (int i = 3; i < argc; ++i) {
    const std::string mount = argv[i];
    const auto eq = mount.find('=');
    if (eq == std::string::npos || !server.set_mount_point(mount.substr(0, eq), mount.substr(eq + 1))) {
      std::cerr << "tr_test_serve_folders: cannot serve " << mount << "\n";
      return 2;
    }
  }
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "tr_test_serve_folders: no free port on 127.0.0.1\n";
    return 1;
  }
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) {
    std::this_thread::yield();
  }
  {
    const std::string file = argv[1];
    std::ofstream(file + ".partial") << port << "\n";
    std::rename((file + ".partial").c_str(), file.c_str());
  }
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
  server.stop();
  serving.join();
  return 0;
}
