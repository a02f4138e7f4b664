// Linked into every test program: when main returns, the program waits (two
// seconds at most) for its other threads to end before its libraries are
// unloaded. QtTest's watchdog thread is detached and may still be ending
// then; once Qt's per-thread key is gone its thread data is never released,
// and the leak check made at exit reports it.
#include <dirent.h>
#include <unistd.h>

namespace {

int ThreadsDoProcesso()
{
    DIR* pasta = opendir("/proc/self/task");
    if (!pasta)
        return 1;
    int total = 0;
    while (const dirent* entrada = readdir(pasta))
        if (entrada->d_name[0] != '.')
            ++total;
    closedir(pasta);
    return total;
}

struct EsperaThreads {
    EsperaThreads() = default;
    EsperaThreads(const EsperaThreads&) = delete;
    EsperaThreads& operator=(const EsperaThreads&) = delete;
    ~EsperaThreads()
    {
        for (int i = 0; i < 200 && ThreadsDoProcesso() > 1; ++i)
            usleep(10 * 1000);
    }
};

// Built before main, so destroyed after it returns and before the libraries
// the program loaded are finalized.
const EsperaThreads esperaThreads;

}  // namespace
