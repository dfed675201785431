// The alert service: an error alert, a success toast and a yes/no question, on sweetalert2. Only one
// is on screen at a time; a new one takes the place of the one showing (a question replaced that way
// counts as not confirmed). Titles and messages are set as text, never read as markup.

import Swal, { type SweetAlertOptions } from 'sweetalert2';

export const SUCCESS_TOAST_MS = 2000;

// The page fills the window itself: the library must not set the body's height to auto while it shows.
const COMMON: SweetAlertOptions = { heightAuto: false };

/** A modal error alert with one "OK" button; returns at once, the alert stays until dismissed. */
export function showErrorAlert(title: string, message: string): void {
  void Swal.fire({
    ...COMMON,
    icon: 'error',
    titleText: title,
    text: message,
    confirmButtonText: 'OK',
    confirmButtonColor: '#3085d6',
  });
}

/** A toast at the top of the window that closes itself after 2 s, paused while the pointer is over it. */
export function showSuccessToast(title: string): void {
  void Swal.fire({
    ...COMMON,
    toast: true,
    position: 'top',
    icon: 'success',
    titleText: title,
    showConfirmButton: false,
    timer: SUCCESS_TOAST_MS,
    timerProgressBar: false,
    didOpen: (toast) => {
      toast.addEventListener('mouseenter', () => Swal.stopTimer());
      toast.addEventListener('mouseleave', () => Swal.resumeTimer());
    },
  });
}

/** A modal question; resolves true only when "Confirm" was chosen, false for every other way it ends. */
export async function showConfirmDialog(title: string, message: string): Promise<boolean> {
  const result = await Swal.fire({
    ...COMMON,
    icon: 'question',
    titleText: title,
    text: message,
    showCancelButton: true,
    confirmButtonText: 'Confirm',
    cancelButtonText: 'Cancel',
    confirmButtonColor: '#d33',
    cancelButtonColor: '#3085d6',
  });
  return result.isConfirmed === true;
}

/** Whether an alert that takes the keyboard (not a toast) is on screen. */
export function isModalAlertShown(): boolean {
  const popup = Swal.getPopup();
  return Swal.isVisible() && popup !== null && !popup.classList.contains('swal2-toast');
}
