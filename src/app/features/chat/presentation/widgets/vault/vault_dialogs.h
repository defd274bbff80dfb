#pragma once

class QWidget;

namespace vesk {

class ChatCubit;
namespace tulvane {
class TulvaneModalLayer;
}

// "Nova Anotação": a title and a content; saved when either is not blank, the title then being
// "Sem título" when blank. The dialog closes in every case.
tulvane::TulvaneModalLayer *showVaultNoteDialog(QWidget *from, ChatCubit &chat);
// "Nova Tarefa": one line; "Adicionar" and Enter add it when not blank and close in every case.
tulvane::TulvaneModalLayer *showVaultTodoDialog(QWidget *from, ChatCubit &chat);

} // namespace vesk
