<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>詳しくは &apos;%1 --help&apos; を見てください。</source>
        <translation>Try &apos;%1 --help&apos; for more information.</translation>
    </message>
    <message>
        <source>マスコットが応援する小さなスロットゲーム。</source>
        <translation>A small slot-machine toy with a cheering mascot.</translation>
    </message>
    <message>
        <source>ウィンドウを N 倍の大きさで表示する（%1～%2）。</source>
        <translation>Draw the window N times its size (%1 to %2).</translation>
    </message>
    <message>
        <source>余計な引数 &apos;%1&apos; があります</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--zoom には %1 から %2 までの整数を指定してください。&apos;%3&apos; は使えません</source>
        <translation>--zoom takes a whole number from %1 to %2, not &apos;%3&apos;</translation>
    </message>
</context>
<context>
    <name>TFhelp</name>
    <message>
        <source>プログラムについて</source>
        <translation>About</translation>
    </message>
    <message>
        <source>O K</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ぽてまるスロット</source>
        <translation>Potemaru Slot</translation>
    </message>
    <message>
        <source>＜遊び方＞</source>
        <translation>&lt;How to play&gt;</translation>
    </message>
    <message>
        <source>（１）「Ｇｏ」ボタンでスロットをスタートします。</source>
        <translation>(1) Press “Go” to start the reels.</translation>
    </message>
    <message>
        <source>（２）左の３つのボタンでぽてまるを揃えて下さい。</source>
        <translation>(2) Line up Potemaru with the three left buttons.</translation>
    </message>
    <message>
        <source>※他にも愉快なぽてまるソフトがいっぱい！</source>
        <translation>* Lots more fun Potemaru software awaits!</translation>
    </message>
    <message>
        <source>ぽてまるシリーズのホームページもぜひ見てネ。</source>
        <translation>Do visit the Potemaru series home page too.</translation>
    </message>
    <message>
        <source>PoteSlot開発チーム  dev@example.org</source>
        <translation>The PoteSlot team  dev@example.org</translation>
    </message>
    <message>
        <source>この画面はEscかEnterで閉じます。</source>
        <translation>Escape or Enter closes this box.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>草の上で片方の羽を上げて立つぽてまる</source>
        <translation>Potemaru standing on the grass with one wing raised</translation>
    </message>
    <message>
        <source>転んだぽてまる</source>
        <translation>Potemaru fallen over</translation>
    </message>
    <message>
        <source>照れているぽてまる</source>
        <translation>Potemaru blushing</translation>
    </message>
    <message>
        <source>サングラスのぽてまる</source>
        <translation>Potemaru in sunglasses</translation>
    </message>
    <message>
        <source>リールを見つめている</source>
        <translation>watching the reels</translation>
    </message>
    <message>
        <source>どきどきしている</source>
        <translation>heart pounding</translation>
    </message>
    <message>
        <source>燃えている</source>
        <translation>fired up</translation>
    </message>
    <message>
        <source>待っている</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>片方の羽を振っている</source>
        <translation>waving one wing</translation>
    </message>
    <message>
        <source>もう片方の羽を振っている</source>
        <translation>waving the other wing</translation>
    </message>
    <message>
        <source>すねている</source>
        <translation>sulking</translation>
    </message>
    <message>
        <source>踊っている</source>
        <translation>dancing</translation>
    </message>
    <message>
        <source>大喜びしている</source>
        <translation>overjoyed</translation>
    </message>
    <message>
        <source>左</source>
        <translation>left</translation>
    </message>
    <message>
        <source>真ん中</source>
        <translation>middle</translation>
    </message>
    <message>
        <source>右</source>
        <translation>right</translation>
    </message>
    <message>
        <source>ぽてまるｽﾛｯﾄ</source>
        <translation>Potemaru Slot</translation>
    </message>
    <message>
        <source>スロットをスタートします</source>
        <translation>Starts the reels</translation>
    </message>
    <message>
        <source>ストップ%1</source>
        <translation>Stop %1</translation>
    </message>
    <message>
        <source>%1のリールを止めます</source>
        <translation>Stops the %1 reel</translation>
    </message>
    <message>
        <source>リール%1</source>
        <translation>Reel %1</translation>
    </message>
    <message>
        <source>%1のリール</source>
        <translation>The %1 reel</translation>
    </message>
    <message>
        <source>ぽてまる</source>
        <translation>Potemaru</translation>
    </message>
    <message>
        <source>ゲームに合わせて表情を変えるぽてまる</source>
        <translation>Potemaru, whose face follows the game</translation>
    </message>
    <message>
        <source>回転中</source>
        <translation>spinning</translation>
    </message>
    <message>
        <source>No timer available</source>
        <translation>No timer available</translation>
    </message>
    <message>
        <source>ぽてまるスロット</source>
        <translation>Potemaru Slot</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>はずれ</source>
        <translation>No win.</translation>
    </message>
    <message>
        <source>当たり！</source>
        <translation>A win!</translation>
    </message>
    <message>
        <source>おしい！</source>
        <translation>So close!</translation>
    </message>
    <message>
        <source>%1 %2、%3、%4</source>
        <translation>%1 %2, %3, %4</translation>
    </message>
    <message>
        <source>。ぽてまるが燃えています</source>
        <translation>. Potemaru is fired up</translation>
    </message>
    <message>
        <source>%1キーで「Go」、%2・%3・%4キーでリールを止めます。%5で遊び方</source>
        <translation>%1 is Go, and %2, %3 and %4 stop the reels. %5 tells how to play</translation>
    </message>
    <message>
        <source>終了(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>説明(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>スタート</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>%1のリール、%2</source>
        <translation>The %1 reel, %2</translation>
    </message>
    <message>
        <source>%1。判定なしでスタート</source>
        <translation>%1. Started without judging the last game</translation>
    </message>
    <message>
        <source>キー操作：%1で「Go」、%2・%3・%4で左・真ん中・右のリールを止めます。テンキーの1・2・3でも止まります（NumLockがオフのときはEnd・↓・PageDown。Orcaのデスクトップ配列ではOrcaがそれらを使うので、NumLockをオンにしてください）。Tabか矢印キーでストップボタンを選び、スペースかEnterで押します。%5か%6で説明、%7か%8で終了、%9かAltでメニューに移ります。%10・%11・%12で拡大・縮小・元の大きさに戻します。</source>
        <translation>Keys: %1 is Go; %2, %3 and %4 stop the left, middle and right reel, on the keypad too (with NumLock off its End, Down and Page Down; Orca&apos;s desktop layout takes those for itself, so turn NumLock on there). Tab or the arrow keys choose a stop button, and Space or Enter presses it. %5 or %6 opens the About box, %7 or %8 quits, and %9 or Alt moves to the menu. %10, %11 and %12 zoom in, zoom out and back to the designed size.</translation>
    </message>
</context>
</TS>
