<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CForgetsFolderDlg</name>
    <message>
        <source>忘却フォルダの設定</source>
        <translation>Forgets folder settings</translation>
    </message>
    <message>
        <source>忘却フォルダを使用する</source>
        <translation>Use the Forgets folder</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>ボリューム名：</source>
        <translation>Volume name:</translation>
    </message>
    <message>
        <source>タイプ：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>ディスク容量：</source>
        <translation>Disk size:</translation>
    </message>
    <message>
        <source>空き容量：</source>
        <translation>Free space:</translation>
    </message>
    <message>
        <source>保持するファイル容量</source>
        <translation>Space the files may take</translation>
    </message>
    <message>
        <source>保持容量：</source>
        <translation>Share kept:</translation>
    </message>
    <message>
        <source>現在のファイル容量：</source>
        <translation>Files now take:</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>80(%)</source>
        <translation>80(%)</translation>
    </message>
    <message>
        <source>覚えている期間</source>
        <translation>How long files are remembered</translation>
    </message>
    <message>
        <source>日</source>
        <translation>days</translation>
    </message>
    <message>
        <source>月</source>
        <translation>months</translation>
    </message>
    <message>
        <source>処理間隔</source>
        <translation>Check interval</translation>
    </message>
    <message>
        <source>10秒間隔</source>
        <translation>every 10 seconds</translation>
    </message>
    <message>
        <source>1分間隔</source>
        <translation>every minute</translation>
    </message>
    <message>
        <source>10分間隔</source>
        <translation>every 10 minutes</translation>
    </message>
    <message>
        <source>1時間間隔</source>
        <translation>every hour</translation>
    </message>
    <message>
        <source>その他の設定</source>
        <translation>Other settings</translation>
    </message>
    <message>
        <source>ディスクトップにショートカットアイコンを表示する。</source>
        <translation>Show a shortcut icon on the desktop.</translation>
    </message>
    <message>
        <source>お気に入りにショートカットアイコンを表示する。</source>
        <translation>Show a shortcut icon among the favourites.</translation>
    </message>
    <message>
        <source>忘却フォルダを表示する。（隠しフォルダにしない）</source>
        <translation>Show the Forgets folder (do not hide it).</translation>
    </message>
    <message>
        <source>ごみ箱を使わない。(直接削除)</source>
        <translation>Do not use the trash (delete directly).</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CHeldDeletionsDlg</name>
    <message>
        <source>保留中の削除</source>
        <translation>Held deletions</translation>
    </message>
    <message>
        <source>一度に多くの項目が消えたため、次の削除を止めています。</source>
        <translation>Many items disappeared at once, so the following deletions are held.</translation>
    </message>
    <message>
        <source>確認: 削除を反映します。 復元: 消えた項目を戻します (双子フォルダのみ)。</source>
        <translation>Confirm: carry the deletions out. Restore: bring the missing items back (Twin folders only).</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>後で</source>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>CMirrorExecDlg</name>
    <message>
        <source>実行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>実行状況</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>メッセージ1</source>
        <translation>Message 1</translation>
    </message>
    <message>
        <source>メッセージ2</source>
        <translation>Message 2</translation>
    </message>
    <message>
        <source>メッセージ3</source>
        <translation>Message 3</translation>
    </message>
    <message>
        <source>保留中の削除</source>
        <translation>Held deletions</translation>
    </message>
    <message>
        <source>確認すると削除を反映し、復元すると消えた項目を戻します。</source>
        <translation>Confirm carries the deletions out; Restore brings the missing items back.</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>後で</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CMirrorFolderDlg</name>
    <message>
        <source>移身フォルダの設定</source>
        <translation>Mirror folder settings</translation>
    </message>
    <message>
        <source>移身フォルダを使用する。</source>
        <translation>Use the Mirror folder.</translation>
    </message>
    <message>
        <source>移身を作るフォルダ</source>
        <translation>Folder that holds the mirror copies</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>ボリューム名：</source>
        <translation>Volume name:</translation>
    </message>
    <message>
        <source>タイプ：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>ディスク容量：</source>
        <translation>Disk size:</translation>
    </message>
    <message>
        <source>空き容量：</source>
        <translation>Free space:</translation>
    </message>
    <message>
        <source>元身のフォルダ</source>
        <translation>Source folders</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>移身を作る時間間隔</source>
        <translation>Mirror every</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>影身フォルダも使用する。</source>
        <translation>Also keep shadow copies.</translation>
    </message>
    <message>
        <source>影身を保存する回数</source>
        <translation>Shadow copies kept</translation>
    </message>
    <message>
        <source>回</source>
        <translation>runs</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CName1Dlg</name>
    <message>
        <source>名称変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>フォルダの場所</source>
        <translation>Folder location</translation>
    </message>
    <message>
        <source>このフォルダの名称</source>
        <translation>Name of this folder</translation>
    </message>
    <message>
        <source>  \/:,;*?”&lt;&gt;|   &#x3000;&#x3000;左の文字は使えません。</source>
        <translation>  \/:,;*?”&lt;&gt;|   These characters cannot be used.</translation>
    </message>
    <message>
        <source>  削除されます。</source>
        <translation>  They are removed.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CName2Dlg</name>
    <message>
        <source>双子の登録</source>
        <translation>Register Twin folders</translation>
    </message>
    <message>
        <source>双子のフォルダの名称</source>
        <translation>Name of the Twin folders</translation>
    </message>
    <message>
        <source>姉のフォルダ</source>
        <translation>Elder folder</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>妹のフォルダ</source>
        <translation>Younger folder</translation>
    </message>
    <message>
        <source>フォルダの名称 には下記の文字は使えません。</source>
        <translation>The name cannot hold these characters:</translation>
    </message>
    <message>
        <source>  \/:,;*?”&lt;&gt;|  </source>
        <translation>  \/:,;*?”&lt;&gt;|  </translation>
    </message>
    <message>
        <source>  削除されます。</source>
        <translation>  They are removed.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>COthersSetupDlg</name>
    <message>
        <source>その他の設定</source>
        <translation>Other settings</translation>
    </message>
    <message>
        <source>全体の設定</source>
        <translation>General settings</translation>
    </message>
    <message>
        <source>スタートアップにショートカットアイコンを登録して自動起動します。</source>
        <translation>Start automatically with the session.</translation>
    </message>
    <message>
        <source>ドライブのボリューム名を確認して処理を開始します。</source>
        <translation>Check the drive&apos;s volume name before starting work.</translation>
    </message>
    <message>
        <source>ファイル処理中はタスクトレイアイコンをアニメーションする。</source>
        <translation>Animate the tray icon while files are worked on.</translation>
    </message>
    <message>
        <source>まとめて削除する前に確認する割合：</source>
        <translation>Ask before deleting at once this share:</translation>
    </message>
    <message>
        <source>確認しない</source>
        <translation>Never ask</translation>
    </message>
    <message>
        <source>タスクトレイアイコンのダブルクリック設定</source>
        <translation>Double-click on the tray icon</translation>
    </message>
    <message>
        <source>忘却フォルダを開く。</source>
        <translation>Open the Forgets folder.</translation>
    </message>
    <message>
        <source>移身を実行する。</source>
        <translation>Run the Mirror folder.</translation>
    </message>
    <message>
        <source>双子を同じ内容にする。</source>
        <translation>Make the Twin folders identical.</translation>
    </message>
    <message>
        <source>レジストリ</source>
        <translation>Stored settings</translation>
    </message>
    <message>
        <source>レジストリ情報を全て削除して終了します。</source>
        <translation>Delete all stored settings and quit.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>表示する言語：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>デスクトップに合わせる</source>
        <translation>The desktop&apos;s language</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>Japanese</translation>
    </message>
</context>
<context>
    <name>CSyncFolderDlg</name>
    <message>
        <source>双子のフォルダ設定</source>
        <translation>Twin folders settings</translation>
    </message>
    <message>
        <source>双子のフォルダを使用する。</source>
        <translation>Use the Twin folders.</translation>
    </message>
    <message>
        <source>新規登録...</source>
        <translation>Add...</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>双子内容を同じにする時間間隔</source>
        <translation>Make the Twin folders identical every</translation>
    </message>
    <message>
        <source>時間&#x3000; (0時間は手動のみです。)</source>
        <translation>hours (0: only by hand)</translation>
    </message>
    <message>
        <source>弟のフォルダも作る。&#x3000;（履歴機能）</source>
        <translation>Also keep history (earlier versions).</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>弟に保存する回数</source>
        <translation>History generations kept</translation>
    </message>
    <message>
        <source>回</source>
        <translation>runs</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Holds</name>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>後で</source>
        <translation>Later</translation>
    </message>
    <message>
        <source> — 確認済み、次の実行で削除します</source>
        <translation> — confirmed, deleted on the next run</translation>
    </message>
    <message>
        <source> — 次の実行で復元します</source>
        <translation> — restored on the next run</translation>
    </message>
    <message>
        <source>双子フォルダ「%1」: %2 件の削除 (%3 から)</source>
        <translation>Twin folders &quot;%1&quot;: %2 deletions (from %3)</translation>
    </message>
    <message>
        <source>移身フォルダの%1「%2」: %3 件の削除 (%4 から)</source>
        <translation>Mirror folder, %1 &quot;%2&quot;: %3 deletions (from %4)</translation>
    </message>
    <message>
        <source>ほか %1 件</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>「%1」の保留中の削除への指示を記録できませんでした。</source>
        <translation>The decision on the held deletions of &quot;%1&quot; could not be recorded.</translation>
    </message>
    <message>
        <source>確認すると削除を反映し、復元すると消えた項目を戻します。</source>
        <translation>Confirm carries the deletions out; Restore brings the missing items back.</translation>
    </message>
    <message>
        <source>確認すると削除を反映します。</source>
        <translation>Confirm carries the deletions out.</translation>
    </message>
    <message>
        <source>この保留中の削除はもうありません（すでに実行されたか、解除されました）。答えは記録していません。</source>
        <translation>These held deletions are no longer held (they were carried out or released). The answer was not recorded.</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>忘却フォルダを開く</source>
        <translation>Open Forgets folder</translation>
    </message>
    <message>
        <source>忘却フォルダ設定</source>
        <translation>Forgets folder settings</translation>
    </message>
    <message>
        <source>移身を実行</source>
        <translation>Run Mirror folder</translation>
    </message>
    <message>
        <source>移身フォルダ設定</source>
        <translation>Mirror folder settings</translation>
    </message>
    <message>
        <source>双子の実行</source>
        <translation>Run Twin folders</translation>
    </message>
    <message>
        <source>双子フォルダ設定</source>
        <translation>Twin folders settings</translation>
    </message>
    <message>
        <source>その他の設定</source>
        <translation>Other settings</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>保留中の削除…</source>
        <translation>Held deletions…</translation>
    </message>
</context>
<context>
    <name>Registration</name>
    <message>
        <source>姉のフォルダ</source>
        <translation>Elder folder</translation>
    </message>
    <message>
        <source>妹のフォルダ</source>
        <translation>Younger folder</translation>
    </message>
    <message>
        <source>元のフォルダ</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1が指定されていません。</source>
        <translation>%1 is not set.</translation>
    </message>
    <message>
        <source>%1「%2」には「;」「|」または改行が含まれています。設定に記録できないので登録できません。</source>
        <translation>%1 &quot;%2&quot; holds &quot;;&quot;, &quot;|&quot; or a line break, which the settings cannot store, so it cannot be registered.</translation>
    </message>
    <message>
        <source>%1「%2」は「/」で始まるフォルダの場所ではないので登録できません。</source>
        <translation>%1 &quot;%2&quot; is not a folder location starting with &quot;/&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>「%1」には使えない文字が含まれているので登録できません。</source>
        <translation>&quot;%1&quot; holds characters that cannot be used, so it cannot be registered.</translation>
    </message>
    <message>
        <source>名称「%1」には \/:,;*?&quot;&lt;&gt;| の文字は使えません。</source>
        <translation>The name &quot;%1&quot; cannot hold the characters \/:,;*?&quot;&lt;&gt;|.</translation>
    </message>
    <message>
        <source>%1「%2」はフォルダではないので登録できません。</source>
        <translation>%1 &quot;%2&quot; is not a folder, so it cannot be registered.</translation>
    </message>
    <message>
        <source>「%1」にはフォルダ名がないので、移身フォルダに写しを作れません。</source>
        <translation>&quot;%1&quot; has no folder name, so the Mirror folder cannot hold a copy of it.</translation>
    </message>
    <message>
        <source>姉のフォルダと妹のフォルダが同じフォルダ「%1」なので登録できません。</source>
        <translation>The elder and the younger folder are the same folder &quot;%1&quot;, so they cannot be registered.</translation>
    </message>
    <message>
        <source>%1「%2」はもう一方のフォルダ「%3」の中にあるので登録できません。</source>
        <translation>%1 &quot;%2&quot; lies inside the other folder &quot;%3&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>%1「%2」は移身フォルダ「%3」の中にあるので登録できません。</source>
        <translation>%1 &quot;%2&quot; lies inside the Mirror folder &quot;%3&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>%1「%2」は忘却フォルダ「%3」の中にあるので登録できません。</source>
        <translation>%1 &quot;%2&quot; lies inside the Forgets folder &quot;%3&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>「%1」は移身フォルダ「%2」またはその中のフォルダなので、元身にできません。</source>
        <translation>&quot;%1&quot; is the Mirror folder &quot;%2&quot; or a folder inside it, so it cannot be a source.</translation>
    </message>
    <message>
        <source>「%1」は移身フォルダ「%2」を含むので、元身にできません。</source>
        <translation>&quot;%1&quot; holds the Mirror folder &quot;%2&quot;, so it cannot be a source.</translation>
    </message>
    <message>
        <source>「%1」は「%2」として登録されています。</source>
        <translation>&quot;%1&quot; is registered already as &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>「%1」は登録されている「%2」の中にあるので登録できません。</source>
        <translation>&quot;%1&quot; lies inside the registered &quot;%2&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>「%1」は登録されている「%2」を含むので登録できません。</source>
        <translation>&quot;%1&quot; holds the registered &quot;%2&quot;, so it cannot be registered.</translation>
    </message>
    <message>
        <source>移身のフォルダ名「%1」は登録されている「%2」と同じです。二つの写しが一つのフォルダになるので登録できません。</source>
        <translation>The folder name &quot;%1&quot; of its mirror copy is the same as that of the registered &quot;%2&quot;. The two copies would share one folder, so it cannot be registered.</translation>
    </message>
    <message>
        <source>同じフォルダの組が「%1」として登録されています。</source>
        <translation>The same pair of folders is registered already as &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>名称「%1」は「%2」で使われています。同じ名称の双子はリストファイルを共有してしまうので登録できません。</source>
        <translation>The name &quot;%1&quot; is used by &quot;%2&quot;. Twin folders of the same name would share their list file, so it cannot be registered.</translation>
    </message>
    <message>
        <source>%1「%2」は今はありません。</source>
        <translation>%1 &quot;%2&quot; is not there now.</translation>
    </message>
    <message>
        <source>「%1」はすでに「%2」として登録されています。</source>
        <translation>&quot;%1&quot; is already registered, as &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>「%1」はまだありません。記録されたボリューム「%2」ではなく、ボリューム「%3」の上に作ります。よろしいですか?</source>
        <translation>&quot;%1&quot; does not exist yet. It will be made on the volume &quot;%3&quot;, not on the recorded volume &quot;%2&quot;. Go ahead?</translation>
    </message>
    <message>
        <source>%1を指定してください。</source>
        <translation>Please set the %1.</translation>
    </message>
    <message>
        <source>%1は「/」で始まるフォルダの場所で指定してください。</source>
        <translation>Please give the %1 as a folder location starting with &quot;/&quot;.</translation>
    </message>
    <message>
        <source>忘却フォルダ</source>
        <translation>Forgets folder</translation>
    </message>
    <message>
        <source>「%1」は忘却フォルダにできません。忘却フォルダの中身は古い順に削除されるので、ルートフォルダ、ホームフォルダとそれを含むフォルダは指定できません。</source>
        <translation>&quot;%1&quot; cannot be the Forgets folder. What the Forgets folder holds is deleted oldest first, so neither the root folder nor the home folder nor a folder holding it can be chosen.</translation>
    </message>
    <message>
        <source>移身フォルダ</source>
        <translation>Mirror folder</translation>
    </message>
    <message>
        <source>弟のフォルダ</source>
        <translation>history folder</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>Orvanta</source>
        <translation>Orvanta</translation>
    </message>
    <message>
        <source>フォルダの選択</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>元のフォルダ</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>\Orvanta.lnk</source>
        <translation>\Orvanta.lnk</translation>
    </message>
    <message>
        <source>\忘却フォルダ.lnk</source>
        <translation>\Forgets folder.lnk</translation>
    </message>
    <message>
        <source>特殊なフォルダを作ります。</source>
        <translation>Makes special folders.</translation>
    </message>
    <message>
        <source>忘れゆくフォルダ</source>
        <translation>The folder that forgets</translation>
    </message>
    <message>
        <source>忘却フォルダが見つかりません。</source>
        <translation>The Forgets folder cannot be found.</translation>
    </message>
    <message>
        <source>移身フォルダが見つかりません。</source>
        <translation>The Mirror folder cannot be found.</translation>
    </message>
    <message>
        <source>リムーバブルディスク</source>
        <translation>Removable disk</translation>
    </message>
    <message>
        <source>固定ディスク</source>
        <translation>Fixed disk</translation>
    </message>
    <message>
        <source>ネットワークディスク</source>
        <translation>Network disk</translation>
    </message>
    <message>
        <source>CD/DVD/BRディスク</source>
        <translation>CD/DVD/BD disc</translation>
    </message>
    <message>
        <source>RAMディスク</source>
        <translation>RAM disk</translation>
    </message>
    <message>
        <source>ドライブ情報</source>
        <translation>Drive information</translation>
    </message>
    <message>
        <source>共有フォルダ</source>
        <translation>Shared folder</translation>
    </message>
    <message>
        <source>忘却フォルダが作れませんでした。</source>
        <translation>The Forgets folder could not be made.</translation>
    </message>
    <message>
        <source>移身フォルダが作れませんでした。</source>
        <translation>The Mirror folder could not be made.</translation>
    </message>
    <message>
        <source>忘却フォルダエラー</source>
        <translation>Forgets folder error</translation>
    </message>
    <message>
        <source>移身フォルダエラー</source>
        <translation>Mirror folder error</translation>
    </message>
    <message>
        <source>ファイル検索と複写処理</source>
        <translation>Finding and copying files</translation>
    </message>
    <message>
        <source>削除処理</source>
        <translation>Deleting</translation>
    </message>
    <message>
        <source>名 称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>実行ファイルは他のユーザーが使用しています。</source>
        <translation>Another user is running the program.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>最大登録数に達して登録できません。</source>
        <translation>The list is full; nothing more can be registered.</translation>
    </message>
    <message>
        <source>姉のフォルダ</source>
        <translation>Elder folder</translation>
    </message>
    <message>
        <source>妹のフォルダ</source>
        <translation>Younger folder</translation>
    </message>
    <message>
        <source>フォルダが重複または未設定で登録できませんでした。</source>
        <translation>A folder is registered twice or not set, so it could not be registered.</translation>
    </message>
    <message>
        <source>親フォルダが登録されているのでこのフォルダは登録しません。</source>
        <translation>A parent folder is registered, so this folder is not registered.</translation>
    </message>
    <message>
        <source>子フォルダが登録されていす。このフォルダに置き換えますか?</source>
        <translation>Folders inside this one are registered. Replace them with this folder?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>双子のフォルダリストが不正です。登録を確認してください。</source>
        <translation>The list of Twin folders is invalid. Please check what is registered.</translation>
    </message>
    <message>
        <source>ファイルリスト比較と削除処理</source>
        <translation>Comparing file lists and deleting</translation>
    </message>
    <message>
        <source>ファイル比較検索と複写処理</source>
        <translation>Comparing and copying files</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>%1 is running over the same settings. Stop it (it ends on SIGTERM) to use the tray program.</source>
        <translation>%1 is running over the same settings. Stop it (it ends on SIGTERM) to use the tray program.</translation>
    </message>
    <message>
        <source>no system tray is available; the folders are looked after all the same, and the icon appears once a tray does. Starting orvanta again opens the menu as a window.</source>
        <translation>no system tray is available; the folders are looked after all the same, and the icon appears once a tray does. Starting orvanta again opens the menu as a window.</translation>
    </message>
    <message>
        <source>忘却フォルダ (1.02.01)</source>
        <translation>Forgets folder (1.02.01)</translation>
    </message>
    <message>
        <source>移身フォルダ (1.00.01)</source>
        <translation>Mirror folder (1.00.01)</translation>
    </message>
    <message>
        <source>双子フォルダ (1.00.01)</source>
        <translation>Twin folders (1.00.01)</translation>
    </message>
    <message>
        <source>バージョン情報 Orvanta</source>
        <translation>About Orvanta</translation>
    </message>
    <message>
        <source>設定ファイルを読み込めません。
%1

読み込めるようになるまで、どの機能も動きません。</source>
        <translation>The settings file cannot be read.
%1

No feature works until it can be read.</translation>
    </message>
    <message>
        <source>設定ファイルを読み込めません。
%1

ファイルはそのまま残してあります。直すまで、どの機能も動きません。設定を保存すると、このファイルは %2%3&lt;日時&gt; という名前で保管され、設定は既定値から始まります。</source>
        <translation>The settings file cannot be read.
%1

The file is left as it is. No feature works until it is mended. Saving the settings keeps this file as %2%3&lt;date and time&gt; and starts the settings from their defaults.</translation>
    </message>
    <message>
        <source>忘却フォルダ</source>
        <translation>Forgets folder</translation>
    </message>
    <message>
        <source>移身フォルダ</source>
        <translation>Mirror folder</translation>
    </message>
    <message>
        <source>双子フォルダ</source>
        <translation>Twin folders</translation>
    </message>
    <message>
        <source>%1の実行は失敗があって終わりました（失敗 %2 件、スキップ %3 件）。詳しくはログにあります: %4</source>
        <translation>The %1 run ended with failures (%2 failed, %3 skipped). The log has the details: %4</translation>
    </message>
    <message>
        <source>忘却フォルダを開けませんでした。フォルダを開くファイルマネージャーが見つかりません。

%1</source>
        <translation>The Forgets folder could not be opened: no file manager that opens folders was found.

%1</translation>
    </message>
</context>
</TS>
