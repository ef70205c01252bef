#pragma once

#include <QWidget>

class QTextBrowser;

// The acknowledgements window: the open-source libraries Nixora is built on
// and their licences, read from the "Ack" resource.
class AckViewController : public QWidget
{
    Q_OBJECT

public:
    explicit AckViewController(QWidget* parent = nullptr);

    QTextBrowser* textView() const { return m_textView; }

private:
    QTextBrowser* m_textView;
};
