#pragma once
// Test support without widgets: running as root without the capabilities
// that pass over file modes.
#include <initializer_list>

namespace apoio {

// Root passes over file and folder modes: for the guard's life this thread
// (and the threads it starts) lose the named capabilities (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH...), so a mode keeps them out as it keeps any user.
// Nothing to do for other users.
class SemCapacidades {
public:
    explicit SemCapacidades(std::initializer_list<int> capacidades);
    ~SemCapacidades();
    SemCapacidades(const SemCapacidades&) = delete;
    SemCapacidades& operator=(const SemCapacidades&) = delete;

private:
    unsigned antes_ = 0;
    bool ativo_ = false;
};

}  // namespace apoio
