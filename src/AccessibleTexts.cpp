/*
 * Builds the Japanese sentences a screen reader speaks, translated at the moment of each call.
 * Fixed words sit in tables as untranslated literals, marked so the translation tools collect
 * them, and are looked up after an index picks one. Longer sentences are patterns filled with
 * those words or with key names taken from Keys. Nothing is stored between calls, and a text
 * without a translation comes out in Japanese.
 */
#include "AccessibleTexts.h"

#include "Keys.h"

#include <QCoreApplication>

namespace {

// Texts of the main window, looked up for the language chosen at start-up.
QString translated(const char* text) { return QCoreApplication::translate("TForm1", text); }

// By strip offset 0, 32, 64, 96.
constexpr std::array<const char*, 4> kSymbolNames = {
    QT_TRANSLATE_NOOP("TForm1", "草の上で片方の羽を上げて立つぽてまる"),
    QT_TRANSLATE_NOOP("TForm1", "転んだぽてまる"),
    QT_TRANSLATE_NOOP("TForm1", "照れているぽてまる"),
    QT_TRANSLATE_NOOP("TForm1", "サングラスのぽてまる"),
};

// By sheet (Image2 to Image6) and frame.
constexpr std::array<std::array<const char*, 3>, 5> kFaceNames = {{
    {QT_TRANSLATE_NOOP("TForm1", "リールを見つめている"), QT_TRANSLATE_NOOP("TForm1", "どきどきしている"),
     QT_TRANSLATE_NOOP("TForm1", "燃えている")},
    {QT_TRANSLATE_NOOP("TForm1", "待っている"), QT_TRANSLATE_NOOP("TForm1", "片方の羽を振っている"),
     QT_TRANSLATE_NOOP("TForm1", "もう片方の羽を振っている")},
    {QT_TRANSLATE_NOOP("TForm1", "すねている"), QT_TRANSLATE_NOOP("TForm1", "すねている"),
     QT_TRANSLATE_NOOP("TForm1", "すねている")},
    {QT_TRANSLATE_NOOP("TForm1", "踊っている"), QT_TRANSLATE_NOOP("TForm1", "踊っている"),
     QT_TRANSLATE_NOOP("TForm1", "踊っている")},
    {QT_TRANSLATE_NOOP("TForm1", "大喜びしている"), QT_TRANSLATE_NOOP("TForm1", "大喜びしている"),
     QT_TRANSLATE_NOOP("TForm1", "大喜びしている")},
}};

// Index 0 is reel 1, so side() subtracts one before looking up.
constexpr std::array<const char*, 3> kReelSides = {
    QT_TRANSLATE_NOOP("TForm1", "左"),
    QT_TRANSLATE_NOOP("TForm1", "真ん中"),
    QT_TRANSLATE_NOOP("TForm1", "右"),
};

// By Outcome: Loss, Win, NearMiss.
constexpr std::array<const char*, 3> kOutcomes = {
    QT_TRANSLATE_NOOP("TForm1", "はずれ"),
    QT_TRANSLATE_NOOP("TForm1", "当たり！"),
    QT_TRANSLATE_NOOP("TForm1", "おしい！"),
};

// The reel must be 1 to 3: nothing checks it, and 0 would wrap to a huge index.
QString side(int reel) { return translated(kReelSides[static_cast<std::size_t>(reel - 1)]); }

QString keyName(const QKeySequence& key) { return key.toString(QKeySequence::NativeText); }

}  // namespace

namespace AccessibleTexts {

QString windowDescription()
{
    // All five names go in by one call, so text already inserted is not searched again for places
    // to fill.
    return QCoreApplication::translate("TForm1", "%1キーで「Go」、%2・%3・%4キーでリールを止めます。%5で遊び方")
        .arg(keyName(Keys::go()), keyName(Keys::stop(1)), keyName(Keys::stop(2)), keyName(Keys::stop(3)),
             keyName(Keys::about()));
}

QString keysDescription()
{
    // Each arg call fills the lowest-numbered places still left: the first takes %1 to %9, the
    // second %10 to %12. A translation must keep all twelve, since dropping one shifts every later
    // key name. The Alt and Ctrl combinations spelled out here do not come from Keys, so they must
    // be kept in step with the menu texts and zoom keys by hand.
    return QCoreApplication::translate(
               "TForm1",
               "キー操作：%1で「Go」、%2・%3・%4で左・真ん中・右のリールを止めます。テンキーの1・2・3でも止まります"
               "（NumLockがオフのときはEnd・↓・PageDown。Orcaのデスクトップ配列ではOrcaがそれらを使うので、NumLock"
               "をオンにしてください）。Tabか矢印キーでストップボタンを選び、スペースかEnterで押します。%5か%6で説明、"
               "%7か%8で終了、%9かAltでメニューに移ります。%10・%11・%12で拡大・縮小・元の大きさに戻します。")
        .arg(keyName(Keys::go()), keyName(Keys::stop(1)), keyName(Keys::stop(2)), keyName(Keys::stop(3)),
             keyName(Keys::about()), keyName(QKeySequence(Qt::ALT | Qt::Key_A)), keyName(Keys::quit()),
             keyName(QKeySequence(Qt::ALT | Qt::Key_Q)), keyName(Keys::menu()))
        .arg(keyName(QKeySequence(Qt::CTRL | Qt::Key_Plus)), keyName(QKeySequence(Qt::CTRL | Qt::Key_Minus)),
             keyName(QKeySequence(Qt::CTRL | Qt::Key_0)));
}

QString goDescription() { return QCoreApplication::translate("TForm1", "スロットをスタートします"); }
QString stopName(int reel) { return QCoreApplication::translate("TForm1", "ストップ%1").arg(reel); }
QString stopDescription(int reel)
{
    return QCoreApplication::translate("TForm1", "%1のリールを止めます").arg(side(reel));
}
QString reelName(int reel) { return QCoreApplication::translate("TForm1", "リール%1").arg(reel); }
QString reelDescription(int reel) { return QCoreApplication::translate("TForm1", "%1のリール").arg(side(reel)); }
QString mascotName() { return QCoreApplication::translate("TForm1", "ぽてまる"); }
QString mascotDescription() { return QCoreApplication::translate("TForm1", "ゲームに合わせて表情を変えるぽてまる"); }

// The cell is not checked, so a spinning reel's -1 must be sorted out beforehand, as reelText()
// does. Offset 64 is cell 2, the shy face.
QString symbolName(int cell) { return translated(kSymbolNames[static_cast<std::size_t>(cell)]); }
QString spinning() { return QCoreApplication::translate("TForm1", "回転中"); }

QString faceName(MascotSheet sheet, int frame)
{
    // The sheet's numeric value picks the row, so the order of MascotSheet and of the table must
    // agree. Row 1, frame 2 gives "もう片方の羽を振っている".
    return translated(kFaceNames[static_cast<std::size_t>(sheet)][static_cast<std::size_t>(frame)]);
}

QString gameStarted() { return QCoreApplication::translate("TForm1", "スタート"); }

QString stopTaken(int reel, int cell)
{
    // Reel 2 resting on cell 1 gives "真ん中のリール、転んだぽてまる".
    return QCoreApplication::translate("TForm1", "%1のリール、%2").arg(side(reel), symbolName(cell));
}

QString startedBeforeJudgement(const QString& lastStop)
{
    // The stop arrives as a whole sentence from stopTaken(), already translated, and without a
    // full stop, which the pattern adds.
    return QCoreApplication::translate("TForm1", "%1。判定なしでスタート").arg(lastStop);
}

QString outcome(Outcome result, bool firedUp, const std::array<QString, 3>& shown)
{
    // The outcome's numeric value is the table index, so reordering Outcome would announce the
    // wrong result. The symbols in shown are already translated and go in unchanged.
    QString sentence = QCoreApplication::translate("TForm1", "%1 %2、%3、%4")
                           .arg(translated(kOutcomes[static_cast<std::size_t>(result)]), shown[0], shown[1], shown[2]);
    // The addition opens with the full stop that the first sentence lacks.
    if (firedUp)
        sentence += QCoreApplication::translate("TForm1", "。ぽてまるが燃えています");
    return sentence;
}

}  // namespace AccessibleTexts
