#pragma once
// The maker's payment page, driven in a hidden browser page: load it with
// the payment parameters, wait until its script is ready, call the script
// function of the chosen option and read the JSON answer the page writes
// into its body. Every wait is bounded and can be interrupted.
#include "checkout/Exporta.h"
#include "checkout/RespostaPagina.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

class QTimer;
class QWebEnginePage;
class QWebEngineProfile;

namespace vendalo {

class GuardaRequisicoes;

class VENDALO_EXPORT PaginaPagamento : public QObject {
    Q_OBJECT
public:
    explicit PaginaPagamento(QObject* pai = nullptr);
    ~PaginaPagamento() override;

    // Starts; Concluido comes once, later, from the event loop. The whole
    // run (load, ready, answer) ends after `limiteMs` at most. The page
    // stays on the address's origin: a navigation elsewhere is refused and
    // ends the run (ForaDaPagina), and the answer is read only from a
    // document of that origin.
    void Iniciar(const QUrl& endereco, int opcaoPagamento, int limiteMs);
    // Ends a run at once with Interrompido; nothing when idle.
    void Interromper();
    bool Trabalhando() const { return fase_ != Fase::Parada; }

signals:
    void Concluido(const vendalo::ResultadoPagina& resultado);

private:
    enum class Fase { Parada, Carregando, Aguardando };
    void Sondar();
    void Terminar(ResultadoPagina resultado);
    // A navigation of the run `geracao` away from the origin was refused.
    void Desviada(unsigned geracao, const QUrl& destino);

    QWebEngineProfile* perfil_ = nullptr;
    GuardaRequisicoes* guarda_ = nullptr;
    QWebEnginePage* pagina_ = nullptr;
    QTimer* sonda_ = nullptr;
    QElapsedTimer relogio_;
    QUrl origem_;  // the payment page's address
    Fase fase_ = Fase::Parada;
    int opcao_ = 0;
    int limiteMs_ = 0;
    bool carregou_ = false;
    bool sondando_ = false;  // one probe script at a time
    unsigned geracao_ = 0;   // answers of an older run are dropped
};

}  // namespace vendalo

