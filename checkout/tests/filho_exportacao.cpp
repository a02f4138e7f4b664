// A host process exporting one transaction into a file again and again:
//   filho_exportacao <file> <A|B> <times>
// The export test starts two of these on one file at once.
#include "TransacoesConcorrentes.h"
#include "checkout/ExportacaoTransacao.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList argumentos = aplicacao.arguments();
    if (argumentos.size() != 4)
        return 2;
    const apoio::TransacaoConcorrente t = apoio::Transacao(argumentos[2] == QLatin1String("A"));
    const int vezes = argumentos[3].toInt();
    for (int i = 0; i < vezes; ++i)
        if (!vendalo::ExportarTransacao(argumentos[1], {t.id, t.token, &t.dados}))
            return 1;
    return 0;
}
