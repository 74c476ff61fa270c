/*
 * Shows the delegate's kMaciCloudSet as a check box and sends every click straight back through
 * changePreferenceSet, next to a link whose address comes from JXAddresses.
 */
#include "ZViCloudSet.h"

#include "ZVPreferenceUI.h"
#include "ZVSmallViews.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVSharedNames.h"
#include "platform/JXAddresses.h"

#include <QCheckBox>
#include <QVBoxLayout>

ZViCloudSet::ZViCloudSet(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(480, 160)) {
  auto* layout = new QVBoxLayout(this);
  m_iCloudSetBtn = new QCheckBox(zvui::localized(QStringLiteral("ICloudSync")));
  m_hyperLinkBtn = new HyperLinkButton(zvui::localized(QStringLiteral("MobileApp")));
  layout->addWidget(m_iCloudSetBtn);
  layout->addWidget(m_hyperLinkBtn);
  layout->addStretch();
  connect(m_iCloudSetBtn, &QCheckBox::clicked, this, &ZViCloudSet::setiCloudState);
  readAndShow();
}

void ZViCloudSet::readAndShow() {
  m_iCloudSet = zvui::intValue(m_delegate->preDict().value(zvprefkey::kMaciCloudSet));
  // Any non-zero value checks the box.
  m_iCloudSetBtn->setChecked(m_iCloudSet != 0);
  zvui::setLinkAddress(*m_hyperLinkBtn, JXAddresses::address(QStringLiteral("mobileAppPage")));
}

void ZViCloudSet::setiCloudState(bool on) {
  // The value travels as the string "1" or "0", the same form defaultPreferences uses for this
  // key.
  m_iCloudSet = on ? 1 : 0;
  m_delegate->changePreferenceSet({{zvprefkey::kMaciCloudSet, QString::number(m_iCloudSet)}});
}
