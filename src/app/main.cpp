#include <cstdio>

int main() {
  std::puts("underdig: the game window is not built yet");
  return 0;
}
