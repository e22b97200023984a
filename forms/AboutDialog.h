// The info dialog opened by "Info".
#pragma once

#include "FixedTextDialog.h"

class AboutDialog : public FixedTextDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner);
    static QStringList infoLines();
};
