#pragma once
// What every libcurl handle of ours shares, written once: the library's
// start and the proxy rule. Inside this library only.
#include <curl/curl.h>

class QUrl;

namespace orvessa {

// libcurl's global start, once per process, before the first handle.
void IniciarCurl();

// A proxy named in the environment (all_proxy, http_proxy...) never sees
// traffic to this machine: whatever the protocol, loopback goes direct.
void AplicarRegraProxy(CURL* easy, const QUrl& url);

}  // namespace orvessa
