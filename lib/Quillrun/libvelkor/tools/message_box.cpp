// velkor_message_box TITLE TEXT: the error box of velkor::show_error_message_box, in a process of
// its own so that the program can end it. SDL may show the box from a child of this process;
// both go together: a quit signal, or the end of the program that started this one, ends the
// whole process group. Exits 0 once the box is answered, 2 for wrong arguments.
#include <SDL2/SDL.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <initializer_list>

namespace {

extern "C" void end_group(int) {
    struct sigaction fall {};
    fall.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &fall, nullptr);
    kill(0, SIGTERM);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const pid_t parent = getppid();
    // A group of its own: the signal above reaches the box and nothing of the program's.
    setpgid(0, 0);
    struct sigaction action {};
    action.sa_handler = end_group;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 1; // the program ended before this one could follow it
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[1], argv[2], nullptr);
    return 0;
}
