#include <cstdio>

// The modeler's window does not exist yet: only the kernel is built so far.
int main(int argc, char** argv) {
    std::printf("Qortex %s: the kernel is built; the modeler window is not built yet.\n",
                "0.1");
    if (argc > 1) std::printf("Cannot open \"%s\" yet: there is no window to show it in.\n", argv[1]);
    return 0;
}
