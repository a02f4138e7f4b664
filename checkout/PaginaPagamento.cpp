#include "checkout/PaginaPagamento.h"

#include "checkout/Instrucao.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <atomic>
#include <functional>

namespace vendalo {

namespace {

constexpr int kIntervaloSondaMs = 100;

}  // namespace

// Two guards on every request of the profile. The page's address holds the
// card data: no request the page makes (its scripts, styles, anything it
// fetches later) may carry it as referrer. And the page may not leave its
// origin: a main-frame request elsewhere (a redirect the navigation check
// may not see) is blocked and reported to the driver. The engine may ask
// from a thread of its own.
class GuardaRequisicoes : public QWebEngineUrlRequestInterceptor {
public:
    GuardaRequisicoes(PaginaPagamento* dono, std::function<void(unsigned, QUrl)> aoDesviar)
        : QWebEngineUrlRequestInterceptor(dono), aoDesviar_(std::move(aoDesviar))
    {
    }

    void Vigiar(const QUrl& origem, unsigned geracao)
    {
        const QMutexLocker trava(&trava_);
        origem_ = origem;
        geracao_ = geracao;
    }

    // True when a request of run `geracao` was blocked.
    bool Desviou(unsigned geracao) const { return desviou_.load() == geracao; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        info.setHttpHeader("Referer", QByteArray());
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        QUrl origem;
        unsigned geracao = 0;
        {
            const QMutexLocker trava(&trava_);
            origem = origem_;
            geracao = geracao_;
        }
        if (MesmaOrigem(info.requestUrl(), origem))
            return;
        info.block(true);
        desviou_.store(geracao);
        aoDesviar_(geracao, info.requestUrl());
    }

private:
    std::function<void(unsigned, QUrl)> aoDesviar_;
    mutable QMutex trava_;
    QUrl origem_;
    unsigned geracao_ = 0;
    std::atomic<unsigned> desviou_{0};
};

namespace {

// A page that refuses every main-frame navigation away from its origin
// (a link, a script, a redirect, a form) and says so.
class PaginaRestrita : public QWebEnginePage {
public:
    PaginaRestrita(QWebEngineProfile* perfil, QObject* pai, const QUrl& origem, std::function<void(QUrl)> aoDesviar)
        : QWebEnginePage(perfil, pai), origem_(origem), aoDesviar_(std::move(aoDesviar))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool principal) override
    {
        if (!principal || MesmaOrigem(url, origem_))
            return true;
        aoDesviar_(url);
        return false;
    }

private:
    QUrl origem_;
    std::function<void(QUrl)> aoDesviar_;
};

// A host that loads this library after making its application has not
// given the engine the shared GL context it needs; the engine's own set-up
// for that case makes it, once, before the first page.
void PrepararMotor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !QOpenGLContext::globalShareContext())
        QtWebEngineQuick::initialize();
}

}  // namespace


PaginaPagamento::PaginaPagamento(QObject* pai) : QObject(pai)
{
    qRegisterMetaType<vendalo::ResultadoPagina>();
    PrepararMotor();
    // No storage name: an off-the-record profile, so the address with the
    // card data never reaches a history or a cache on disk.
    perfil_ = new QWebEngineProfile(this);
    perfil_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    perfil_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Told from whichever thread the engine asks on; acted on here.
    guarda_ = new GuardaRequisicoes(this, [this](unsigned geracao, QUrl destino) {
        QMetaObject::invokeMethod(
            this, [this, geracao, destino] { Desviada(geracao, destino); }, Qt::QueuedConnection);
    });
    perfil_->setUrlRequestInterceptor(guarda_);
    sonda_ = new QTimer(this);
    sonda_->setInterval(kIntervaloSondaMs);
    connect(sonda_, &QTimer::timeout, this, &PaginaPagamento::Sondar);
}

PaginaPagamento::~PaginaPagamento()
{
    // Pages (a finished one may still wait for deletion) must go before
    // their profile.
    qDeleteAll(findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly));
    delete perfil_;
}

void PaginaPagamento::Iniciar(const QUrl& endereco, int opcaoPagamento, int limiteMs)
{
    if (Trabalhando())
        Interromper();
    ++geracao_;
    opcao_ = opcaoPagamento;
    limiteMs_ = qMax(1, limiteMs);
    carregou_ = false;
    sondando_ = false;
    relogio_.start();
    fase_ = Fase::Carregando;
    origem_ = endereco;
    if (!EnderecoPermitido(endereco.toString())) {
        QTimer::singleShot(0, this, [this] {
            Terminar({DesfechoPagina::FalhaPagina, {}, QStringLiteral("Endereço da página de pagamento recusado (só https).")});
        });
        return;
    }
    // The engine neither loads nor refuses a longer address: the buyer
    // would wait the whole limit for a page that never comes.
    if (endereco.toEncoded().size() > kMaximoEnderecoPagina) {
        QTimer::singleShot(0, this, [this] {
            Terminar({DesfechoPagina::FalhaPagina, {},
                      QStringLiteral("O endereço da página de pagamento é longo demais para o navegador.")});
        });
        return;
    }
    if (FuncaoDaOpcao(opcaoPagamento).isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            Terminar({DesfechoPagina::FalhaPagina, {}, QStringLiteral("Opção de pagamento desconhecida.")});
        });
        return;
    }
    // A fresh page for every run: nothing of an earlier run (its loads, its
    // scripts, the card data in its address) reaches this one.
    const unsigned geracao = geracao_;
    guarda_->Vigiar(endereco, geracao);
    pagina_ = new PaginaRestrita(perfil_, this, endereco, [this, geracao](QUrl destino) {
        QTimer::singleShot(0, this, [this, geracao, destino] { Desviada(geracao, destino); });
    });
    pagina_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    pagina_->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    // No icon request: it would carry the page's address once more.
    pagina_->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    connect(pagina_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (fase_ != Fase::Carregando)
            return;
        if (!ok) {
            // A blocked redirect also fails the load: that is the page
            // leaving, told by Desviada, not a page that never ran.
            if (guarda_->Desviou(geracao_))
                return;
            Terminar({DesfechoPagina::FalhaPagina, {}, QStringLiteral("A página de pagamento não pôde ser carregada.")});
            return;
        }
        carregou_ = true;
    });
    pagina_->load(endereco);
    sonda_->start();
}

void PaginaPagamento::Interromper()
{
    if (Trabalhando())
        Terminar({DesfechoPagina::Interrompido, {}, QStringLiteral("A espera pela resposta da página de pagamento foi interrompida.")});
}

void PaginaPagamento::Sondar()
{
    if (fase_ == Fase::Parada)
        return;
    if (relogio_.elapsed() > limiteMs_) {
        const int segundos = (limiteMs_ + 999) / 1000;
        if (fase_ == Fase::Carregando && !carregou_)
            Terminar({DesfechoPagina::FalhaPagina, {},
                      QStringLiteral("A página de pagamento não carregou em %1 segundos.").arg(segundos)});
        else
            Terminar({DesfechoPagina::SemResposta, {},
                      QStringLiteral("A página de pagamento não respondeu em %1 segundos.").arg(segundos)});
        return;
    }
    if (sondando_)
        return;
    sondando_ = true;
    const unsigned geracao = geracao_;
    QPointer<PaginaPagamento> guarda(this);
    const QString funcao = FuncaoDaOpcao(opcao_);

    if (fase_ == Fase::Carregando) {
        // Ready once the document is complete and its script defined the
        // function; loadFinished alone comes before that on some pages.
        const QString pronto = QStringLiteral(
                                   "(function(){if(document.readyState!=='complete')return [location.href,0];"
                                   "return [location.href,typeof window['%1']==='function'?1:-1];})()")
                                   .arg(funcao);
        pagina_->runJavaScript(pronto, [this, guarda, geracao, funcao](const QVariant& v) {
            if (!guarda || geracao != geracao_ || fase_ != Fase::Carregando)
                return;
            sondando_ = false;
            // Only the payment page's own document counts (before it
            // commits, the probe runs in the engine's empty first one).
            const QVariantList lido = v.toList();
            if (lido.size() != 2 || !MesmaOrigem(QUrl(lido.at(0).toString()), origem_))
                return;
            const int estado = lido.at(1).toInt();
            if (estado == 1) {
                fase_ = Fase::Aguardando;
                pagina_->runJavaScript(QStringLiteral("try{%1();}catch(e){}").arg(funcao));
            } else if (estado == -1 && carregou_) {
                Terminar({DesfechoPagina::FalhaPagina, {},
                          QStringLiteral("A página de pagamento não oferece a função %1().").arg(funcao)});
            }
        });
        return;
    }

    pagina_->runJavaScript(QStringLiteral("[location.href,document.body?document.body.innerText:'']"),
                           [this, guarda, geracao](const QVariant& v) {
                               if (!guarda || geracao != geracao_ || fase_ != Fase::Aguardando)
                                   return;
                               sondando_ = false;
                               const QVariantList lido = v.toList();
                               const QUrl documento = lido.isEmpty() ? QUrl() : QUrl(lido.at(0).toString());
                               // An answer counts only from the page's own origin.
                               if (!MesmaOrigem(documento, origem_)) {
                                   Desviada(geracao, documento);
                                   return;
                               }
                               if (auto resposta = LerRespostaPagina(lido.value(1).toString()))
                                   Terminar(AvaliarResposta(*resposta, opcao_));
                           });
}

void PaginaPagamento::Desviada(unsigned geracao, const QUrl& destino)
{
    if (geracao != geracao_ || fase_ == Fase::Parada)
        return;
    qWarning("Vendalo: a página de pagamento tentou sair da sua origem (para %s)",
             qPrintable(destino.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)));
    Terminar({DesfechoPagina::ForaDaPagina, {},
              QStringLiteral("A página de pagamento tentou abrir outro endereço antes de informar o resultado.")});
}

void PaginaPagamento::Terminar(ResultadoPagina resultado)
{
    if (fase_ == Fase::Parada)
        return;
    fase_ = Fase::Parada;
    ++geracao_;
    sonda_->stop();
    sondando_ = false;
    // Stops the page's scripts and drops the page that held the card data;
    // later, as this may run inside one of the page's own signals.
    if (pagina_) {
        pagina_->disconnect(this);
        pagina_->triggerAction(QWebEnginePage::Stop);
        pagina_->deleteLater();
        pagina_ = nullptr;
    }
    emit Concluido(resultado);
}

}  // namespace vendalo
