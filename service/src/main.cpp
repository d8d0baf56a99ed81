// fishchart-service --data DIR --listen HOST:PORT [--public-url URL] [--secure-cookies]
//                   [--users postgresql://…] [--trusted-proxy ADDR]…
// fishchart-service --data DIR [--users postgresql://…] adduser NAME   (password on standard input)

#include "fishchart/service/Server.h"
#include "fishchart/service/UserStore.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

int usage() {
  std::cerr << "usage: fishchart-service --data DIR --listen HOST:PORT [--public-url URL] [--secure-cookies]\n"
               "                         [--users postgresql://...] [--trusted-proxy ADDR]...\n"
               "       fishchart-service --data DIR [--users postgresql://...] adduser NAME\n"
               "                         (reads the password from standard input)\n";
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::string data, listen, publicUrl, addUser, users;
  std::vector<std::string> trustedProxies;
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
    } else if (a == "--users") {
      if (!value(&users))
        return usage();
    } else if (a == "--trusted-proxy") {
      std::string proxy;
      if (!value(&proxy))
        return usage();
      trustedProxies.push_back(proxy);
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
    auto store = fishchart::service::openUserStore(users, data, &error);
    if (!store || !store->addUser(addUser, password, &error)) {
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
  options.users = users;
  options.trustedProxies = trustedProxies;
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
