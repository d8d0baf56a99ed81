// fishchart-service --data DIR --listen HOST:PORT [--public-url URL] [--secure-cookies]
// fishchart-service --data DIR adduser NAME   (password on standard input)

#include "fishchart/service/Server.h"
#include "fishchart/service/Users.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: fishchart-service --data DIR --listen HOST:PORT [--public-url URL] [--secure-cookies]\n"
               "       fishchart-service --data DIR adduser NAME   (reads the password from standard input)\n";
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::string data, listen, publicUrl, addUser;
  bool secureCookies = false; // the publishing pages are reached over HTTPS
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string *to) {
      if (i + 1 >= argc)
        return false;
      *to = argv[++i];
      return true;
    };
    if (a == "--data") {
      if (!value(&data))
        return usage();
    } else if (a == "--listen") {
      if (!value(&listen))
        return usage();
    } else if (a == "--public-url") {
      if (!value(&publicUrl))
        return usage();
    } else if (a == "--secure-cookies") {
      secureCookies = true;
    } else if (a == "adduser") {
      if (!value(&addUser))
        return usage();
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      return usage();
    }
  }
  if (data.empty())
    return usage();

  if (!addUser.empty()) {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
      password.pop_back();
    std::string error;
    if (!fishchart::service::addUser(data, addUser, password, &error)) {
      std::cerr << "fishchart-service: " << error << '\n';
      return 1;
    }
    std::cerr << "fishchart-service: user " << addUser << " saved\n";
    return 0;
  }

  const auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return usage();
  fishchart::service::ServerOptions options;
  options.dataDir = data;
  options.host = listen.substr(0, colon);
  if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
    options.host = options.host.substr(1, options.host.size() - 2);
  try {
    options.port = std::stoi(listen.substr(colon + 1));
  } catch (...) {
    return usage();
  }
  if (options.port < 0 || options.port > 65535)
    return usage();
  options.publicUrl = publicUrl;
  options.secureCookies = secureCookies;
  static std::mutex logMutex;
  options.accessLog = [](const std::string &line) {
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  };

  // The server's threads inherit this mask; only the main thread takes the signals.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  fishchart::service::Server server(options);
  std::string error;
  if (!server.start(&error)) {
    std::cerr << "fishchart-service: " << error << '\n';
    return 1;
  }
  std::cout << server.siteUrl() << std::endl;
  int sig = 0;
  sigwait(&signals, &sig);
  server.stop();
  return 0;
}
