#include "shell/MenuRules.h"

namespace kem {
namespace {

QString Hafaka(int i) { return QStringLiteral("Hafaka(%1)").arg(i); }
QString Rashi(int i) { return QStringLiteral("Rashi(%1)").arg(i); }

void Show(QList<MenuChange>& out, const QString& name, bool visible) { out.append({name, visible, std::nullopt}); }
void Enable(QList<MenuChange>& out, const QString& name, bool enabled) { out.append({name, std::nullopt, enabled}); }

} // namespace

bool IsFirstStation(const QString& currentFolder) {
    QString f = currentFolder.toLower();
    while (f.endsWith(QLatin1Char('\\')) && f.size() > 3) f.chop(1);
    return f.endsWith(QStringLiteral(":\\kem_win"));
}

QList<MenuChange> MenusByModules(bool viewOnly, const QString& currentFolder, const QString& shnatMas,
                                 const QString& today) {
    QList<MenuChange> out;
    if (viewOnly) {
        for (const QString& n : {Rashi(0), Rashi(1), Rashi(3), QStringLiteral("SherutHeshKab")}) Show(out, n, false);
        return out;
    }
    Show(out, QStringLiteral("SherutHeshKab"), true);
    if (!IsFirstStation(currentFolder)) {
        for (const QString& n : {Rashi(0), Rashi(1), Rashi(3), QStringLiteral("HafakaMootar")}) Show(out, n, true);
        for (int i = 0; i <= 4; ++i) Show(out, Hafaka(i), false);
        Show(out, QStringLiteral("Auto"), false);
        Show(out, QStringLiteral("mnuMimshakKfula"), false);
        return out;
    }
    for (const QString& n :
         {Rashi(0), Rashi(1), QStringLiteral("HdpMismachim"), QStringLiteral("mnuHagdarotLogo"),
          QStringLiteral("IdkunAvur"), QStringLiteral("mnuHagdarotHachnasot"),
          QStringLiteral("mnuHagdarotPratimMekuzarim"), QStringLiteral("mnuMisparRishon"),
          QStringLiteral("mnuHagdarotMismach"), QStringLiteral("mnuMimshakKfula"), Rashi(3)})
        Show(out, n, true);
    Show(out, QStringLiteral("HafakaMootar"), false);

    const bool sameYear = shnatMas == today.right(4);
    for (int i = 0; i <= 4; ++i) Enable(out, Hafaka(i), sameYear);
    Enable(out, QStringLiteral("Auto"), sameYear);
    if (sameYear) {
        for (int i = 1; i <= 4; ++i) Show(out, Hafaka(i), true);
        Show(out, QStringLiteral("Auto"), true);
        Show(out, QStringLiteral("mnuMimshakKfula"), true);
    }
    return out;
}

} // namespace kem
