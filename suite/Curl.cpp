/*
 * Wraps two libcurl setup steps: a start guarded by std::call_once, and a per-handle proxy bypass
 * for loopback URLs.
 */
#include "suite/Curl.h"

#include "suite/RequisicaoHTTP.h"

#include <QUrl>

#include <mutex>

namespace orvessa {

void IniciarCurl()
{
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void AplicarRegraProxy(CURL* easy, const QUrl& url)
{
    if (EnderecoLoopback(url))
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
}

}  // namespace orvessa
