// Japanese texts of the recovery tool ("tav4jpn.dll").
#include "lang/LanguageTable.h"

namespace {

// Ids and placeholders match the English table, though the words around them may change their
// order. In 75, %1 counts half-width and %2 full-width characters; its two literals join without a
// space, as Japanese text needs.
constexpr TavLangString kStrings[] = {
    {52, u"日付"},
    {53, u"進捗"},
    {54, u"状態"},
    {55, u"復旧するフォルダーを選択してください。"},
    {56, u"ネットワーク上のフォルダーは復旧できません。ローカル ドライブのフォルダーを選択してください。"},
    {57, u"フォルダーが存在しません。別のフォルダーを選択してください。"},
    {58, u"このプログラムは %s から起動されます。単独では起動できません。"},
    {59, u"待機中"},
    {60, u"インデックス データベースを統合しています"},
    {61, u"完了"},
    {63, u"中止しました"},
    {64, u"開始"},
    {65, u"中止"},
    {66, u"カメラ フォルダーを読み込めませんでした"},
    {67, u"カメラ %d の録画データを読み込んでいます"},
    {68, u"録画ファイルを読み込めませんでした"},
    {70, u"失敗しました: %s"},
    {71, u" (前回中断)"},
    {72, u"インデックス データベースを作成できませんでした"},
    {73, u"インデックスを書き込めませんでした"},
    {74, u"インデックス データベースを統合できませんでした"},
    {75,
     u"フォルダーのパスが長すぎます。パスが半角 %1 文字 (全角 %2 文字) 以内のフォルダーを"
     u"選択してください。\n%3"},
    {77, u"インデックス復旧ツール"},
    {80, u"カメラの録画の大半を読み取れませんでした。削除はしていません。ログを確認してください"},
    {728, u"標準の保存フォルダー"},
};

// The start button and the tool's name repeat the texts 64 and 77 above, so change them together.
constexpr TavLangDialogText kDialogTexts[] = {
    {lang::kRecoverDialogId, lang::kCaption, u"インデックス復旧ツール"},
    {lang::kRecoverDialogId, lang::kStartButton, u"開始"},
    {lang::kRecoverDialogId, lang::kDeleteUnregisteredCheck, u"登録されていないカメラの録画データを削除する"},
    {lang::kRecoverDialogId, lang::kAutoExitCheck, u"完了したら自動的に終了する"},
    {lang::kRecoverDialogId, lang::kBrowseButton, u"参照..."},
    {lang::kAboutDialogId, lang::kCaption, u"インデックス復旧ツールについて"},
};

}  // namespace

// The spans only point at the two arrays, which have static storage and so stay valid. The last
// value adds the recovery images, which are the same for each language.
const LanguageTableSource kLanguageTable{"jpn", kStrings, kDialogTexts, true};
