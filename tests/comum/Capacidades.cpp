/*
 * Drops chosen Linux capabilities from the calling thread's effective set, for the life of a
 * SemCapacidades guard, through raw capget/capset system calls. The constructor saves the
 * effective mask and clears the named bits. The destructor restores the saved mask only when the
 * drop took effect.
 */
#include "Capacidades.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace apoio {

namespace {

bool Capacidades(bool definir, __user_cap_data_struct (&dados)[2])
{
    // Version 3 takes two data structs; pid 0 means the calling thread.
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(definir ? SYS_capset : SYS_capget, &cabecalho, dados) == 0;
}

}  // namespace

SemCapacidades::SemCapacidades(std::initializer_list<int> capacidades)
{
    __user_cap_data_struct dados[2]{};
    if (!Capacidades(false, dados))
        return;
    antes_ = dados[0].effective;
    for (const int c : capacidades)
        dados[0].effective &= ~(1u << c);
    // When none of the named bits was set, as for a non-root user, nothing is changed and the
    // destructor does nothing.
    ativo_ = antes_ != dados[0].effective && Capacidades(true, dados);
}

SemCapacidades::~SemCapacidades()
{
    __user_cap_data_struct dados[2]{};
    if (!ativo_ || !Capacidades(false, dados))
        return;
    dados[0].effective = antes_;
    Capacidades(true, dados);
}

}  // namespace apoio
