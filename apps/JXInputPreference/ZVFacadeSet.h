// The appearance pane: the skin list (the two built-ins, then the skins
// installed from jpys packages) beside a live preview, installing and
// deleting skins, the page size, the one-line candidate window (offered for
// the built-ins only) and the candidate font. Page size, one-line mode and
// font go back through the delegate's changePreferenceSet; the chosen skin
// goes to the running input method (sendSkinChangedNotification). The list
// of installed skins is the store's "SkinArray", written to skin.plist by
// install and delete. Main thread only.
#pragma once

#include "ZVPane.h"

#include <QFont>
#include <QPointer>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class ZVPreView;

class ZVFacadeSet : public ZVPane {
  Q_OBJECT

 public:
  static inline const QString kWhiteSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");
  static inline const QString kBlackSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457");
  // The width and height the preview is centred in.
  static constexpr int kPreViewInitWidth = 414;
  static constexpr int kPreViewAreaHeight = 300;

  explicit ZVFacadeSet(ZevraPreferenceAppDelegate* delegate);
  ~ZVFacadeSet() override;

  void reloadPreSet() override;
  void readSetFromPreDict();
  void updateControls();
  void setSkinView();
  void resetView();
  void loadSkinArray();

  // The input method's current skin, else env.ini's "CurSkinPath"; trimmed.
  QString getCurSkinPath() const;
  bool hasContainSkin(const QString& id) const;
  int candPageSize() const;
  int compStyle() const;

  // A skin id that may name a file: 1 to 64 of the ASCII letters, digits,
  // "-", "_", "{" and "}".
  static bool isSafeSkinId(const QString& id);
  // Where the preview goes in the scroll area's document: a preview
  // narrower than 414 is centred in 414 x 300, a wider one at x 0 keeping
  // `document`'s y and height. Returns the preview's frame.
  static QRect previewFrame(QSize preview, const QRect& document);

  // User actions.
  void addSkin();
  void installSkinFiles(const QStringList& paths);
  void delSkin();
  void moreSkin();
  void setCombo_CandCount(int index);
  void setSingleLineModeAction();
  void showFontPanel();
  void changeFont(const QFont& font);
  void setAllDefault_Values();
  void tableViewSelectionDidChange();

  void setSkinPreViewWithID(const QString& id);
  void showAlertWithMsg(const QString& message);

  // Views, for the tests.
  QTableWidget* skinTable() const { return m_skinTableView; }
  QComboBox* pageSizePopup() const { return m_pop_candCount; }
  QCheckBox* singleLineBox() const { return singleLine; }
  QPushButton* deleteButton() const { return m_delSkinBtn; }
  QPushButton* moreSkinButton() const { return m_moreSkinBtn; }
  QLabel* fontNameField() const { return m_fontDisplayName; }
  QLabel* fontSizeField() const { return m_fontSize; }
  ZVPreView* preView() const { return m_skinPreView; }
  QWidget* documentView() const { return m_document; }
  int selectedSkin() const { return _selectedSkin; }
  const QVariantList& skinArray() const { return _skinArray; }

 private:
  void reloadList();
  void selectRow(int row);
  void setCompStyle(int on);
  void set_candPageSize();
  void set_Core_Font();
  void notify_candidatesWindowFontChange();
  void showCurrentFont();
  QVariantMap fontValue() const;

  QComboBox* m_pop_candCount = nullptr;
  QLabel* m_fontDisplayName = nullptr;
  QLabel* m_fontSize = nullptr;
  QCheckBox* singleLine = nullptr;
  QPushButton* m_delSkinBtn = nullptr;
  QPushButton* m_moreSkinBtn = nullptr;
  QTableWidget* m_skinTableView = nullptr;
  QScrollArea* scrollView = nullptr;
  QWidget* m_document = nullptr;
  ZVPreView* m_skinPreView = nullptr;
  QPointer<QFontDialog> m_fontPanel;
  int _selectedSkin = 0;
  QVariantList _skinArray;
  int g_candPageSize = 5;
  QFont g_currentFont;
  int m_token = 0;
};
