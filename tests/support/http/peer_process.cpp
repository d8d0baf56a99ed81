// A one-request HTTP peer in a process of its own, for the runner's waiting
// on loopback replies: it prints its port, takes one request, then either
// works (keeps a core busy) or sleeps for the given milliseconds of real time
// before it answers "ok".
//
//   peer_process work|sleep MS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char **argv) {
  if (argc != 3)
    return 2;
  const bool work = std::strcmp(argv[1], "work") == 0;
  const auto lasting = std::chrono::milliseconds(std::atoi(argv[2]));
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
      ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length) != 0)
    return 1;
  std::printf("%d\n", ntohs(at.sin_port));
  std::fflush(stdout);
  const int client = ::accept(listener, nullptr, nullptr);
  if (client < 0)
    return 1;
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n <= 0)
      return 1;
    request.append(buffer, std::size_t(n));
  }
  const auto until = std::chrono::steady_clock::now() + lasting;
  if (work) {
    volatile unsigned long spin = 0;
    while (std::chrono::steady_clock::now() < until)
      for (int i = 0; i < 100000; ++i)
        spin = spin + 1;
  } else {
    std::this_thread::sleep_until(until);
  }
  const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  if (::write(client, reply, sizeof reply - 1) < 0)
    return 1;
  ::close(client);
  ::close(listener);
  return 0;
}
