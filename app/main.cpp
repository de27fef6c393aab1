#include <cstdio>

int main() {
  std::puts("ferrowind: headless client");
  return 0;
}
