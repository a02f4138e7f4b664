#pragma once
// The tests' SMTP server standing in for the maker's relay.
#include "ServidorSmtp.h"

#include <memory>

namespace apoio {

// A server that takes the maker's relay login and password, started and
// set as the program's relay (host, port, trusted authority); null with the
// reason in `erro` when it did not start.
std::unique_ptr<ServidorSmtp> IniciarRelaySmtp(const QString& pasta, QString* erro);

}  // namespace apoio
