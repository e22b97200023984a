// The info dialog opened by "Info".
#pragma once

#include "FixedTextDialog.h"

class TInfoForm : public FixedTextDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* owner);
    static QStringList infoLines();
};
