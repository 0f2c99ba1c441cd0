<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>TFhelp</name>
    <message>
        <source>プログラムについて</source>
        <translation type="vanished">About</translation>
    </message>
    <message>
        <source>O K</source>
        <translation type="vanished">OK</translation>
    </message>
    <message>
        <source>ぽてまるスロット</source>
        <translation type="vanished">Potemaru Slot</translation>
    </message>
    <message>
        <source>＜遊び方＞</source>
        <translation type="vanished">&lt;How to play&gt;</translation>
    </message>
    <message>
        <source>（１）「Ｇｏ」ボタンでスロットをスタートします。</source>
        <translation type="vanished">(1) Press “Go” to start the reels.</translation>
    </message>
    <message>
        <source>（２）左の３つのボタンでぽてまるを揃えて下さい。</source>
        <translation type="vanished">(2) Line up Potemaru with the three left buttons.</translation>
    </message>
    <message>
        <source>※他にも愉快なぽてまるソフトがいっぱい！</source>
        <translation type="vanished">* Lots more fun Potemaru software awaits!</translation>
    </message>
    <message>
        <source>ぽてまるシリーズのホームページもぜひ見てネ。</source>
        <translation type="vanished">Do visit the Potemaru series home page too.</translation>
    </message>
    <message>
        <source>PoteSlot開発チーム  dev@example.org</source>
        <translation type="vanished">The PoteSlot team  dev@example.org</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>草の上で片方の羽を上げて立つぽてまる</source>
        <translation type="vanished">Potemaru standing on the grass with one wing raised</translation>
    </message>
    <message>
        <source>転んだぽてまる</source>
        <translation type="vanished">Potemaru fallen over</translation>
    </message>
    <message>
        <source>照れているぽてまる</source>
        <translation type="vanished">Potemaru blushing</translation>
    </message>
    <message>
        <source>サングラスのぽてまる</source>
        <translation type="vanished">Potemaru in sunglasses</translation>
    </message>
    <message>
        <source>リールを見つめている</source>
        <translation type="vanished">watching the reels</translation>
    </message>
    <message>
        <source>どきどきしている</source>
        <translation type="vanished">heart pounding</translation>
    </message>
    <message>
        <source>燃えている</source>
        <translation type="vanished">fired up</translation>
    </message>
    <message>
        <source>待っている</source>
        <translation type="vanished">waiting</translation>
    </message>
    <message>
        <source>片方の羽を振っている</source>
        <translation type="vanished">waving one wing</translation>
    </message>
    <message>
        <source>もう片方の羽を振っている</source>
        <translation type="vanished">waving the other wing</translation>
    </message>
    <message>
        <source>すねている</source>
        <translation type="vanished">sulking</translation>
    </message>
    <message>
        <source>踊っている</source>
        <translation type="vanished">dancing</translation>
    </message>
    <message>
        <source>大喜びしている</source>
        <translation type="vanished">overjoyed</translation>
    </message>
    <message>
        <source>左</source>
        <translation type="vanished">left</translation>
    </message>
    <message>
        <source>真ん中</source>
        <translation type="vanished">middle</translation>
    </message>
    <message>
        <source>右</source>
        <translation type="vanished">right</translation>
    </message>
    <message>
        <source>ぽてまるｽﾛｯﾄ</source>
        <translation type="vanished">Potemaru Slot</translation>
    </message>
    <message>
        <source>終了</source>
        <translation type="vanished">Quit</translation>
    </message>
    <message>
        <source>説明</source>
        <translation type="vanished">About</translation>
    </message>
    <message>
        <source>スロットをスタートします</source>
        <translation type="vanished">Starts the reels</translation>
    </message>
    <message>
        <source>ストップ%1</source>
        <translation type="vanished">Stop %1</translation>
    </message>
    <message>
        <source>%1のリールを止めます</source>
        <translation type="vanished">Stops the %1 reel</translation>
    </message>
    <message>
        <source>リール%1</source>
        <translation type="vanished">Reel %1</translation>
    </message>
    <message>
        <source>%1のリール</source>
        <translation type="vanished">The %1 reel</translation>
    </message>
    <message>
        <source>ぽてまる</source>
        <translation type="vanished">Potemaru</translation>
    </message>
    <message>
        <source>ゲームに合わせて表情を変えるぽてまる</source>
        <translation type="vanished">Potemaru, whose face follows the game</translation>
    </message>
    <message>
        <source>回転中</source>
        <translation type="vanished">spinning</translation>
    </message>
    <message>
        <source>No timer available</source>
        <translation type="vanished">No timer available</translation>
    </message>
    <message>
        <source>ぽてまるスロット</source>
        <translation type="vanished">Potemaru Slot</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="vanished">Unknown error</translation>
    </message>
</context>
</TS>
