// The help dialog opened by "Use Help".
#pragma once

#include "FixedTextDialog.h"

class THelpForm : public FixedTextDialog {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* owner);
    static QStringList helpLines();
};
