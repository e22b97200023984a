// The about dialog, opened by Help ▸ Info.
#pragma once

#include "FixedTextDialog.h"

class AboutDialog : public FixedTextDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner);
    static QStringList aboutLines();
};
