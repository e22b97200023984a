// The help dialog opened by "Use Help".
#pragma once

#include "FixedTextDialog.h"

class HelpDialog : public FixedTextDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* owner);
    static QStringList helpLines();
};
